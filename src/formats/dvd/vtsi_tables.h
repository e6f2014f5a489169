// The tables of a title set's information file (VTS_nn_0.IFO) that hold sector addresses and
// cell numbers: program chains with their cells, cell address tables, VOBU address maps and
// time maps. They are read from and written back into one memory image of the file, in place:
// writing never moves a table. Sector numbers in cells and maps count from the first sector of
// the domain's VOB files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/dvd/ifo_tables.h"

namespace vorx::dvd {

inline constexpr uint8_t kSeamlessPlaybackBit = 0x08;
// Set where the layer-break edits end seamless playback.
inline constexpr uint8_t kSeamlessAngleChangeBit = 0x02;

struct CellPlayback {
  static constexpr uint32_t kSize = 24;
  std::array<uint8_t, 4> category{};  // byte 0 holds the playback flags
  uint32_t playback_time = 0;         // a PlaybackTime, as stored
  uint32_t first_vobu_start = 0;
  uint32_t first_ilvu_end = 0;
  uint32_t last_vobu_start = 0;
  uint32_t last_vobu_end = 0;
};

struct CellPosition {
  static constexpr uint32_t kSize = 4;
  uint16_t vob_id = 0;
  uint8_t cell_id = 0;
};

// A PGC; the bytes that it does not name stay in the image.
struct ProgramChain {
  static constexpr uint32_t kProgramCountAt = 2;
  static constexpr uint32_t kCellCountAt = 3;
  static constexpr uint32_t kNextAt = 0x9C;
  static constexpr uint32_t kPreviousAt = 0x9E;
  static constexpr uint32_t kGoUpAt = 0xA0;
  static constexpr uint32_t kCommandTableAt = 0xE4;
  static constexpr uint32_t kProgramMapAt = 0xE6;
  static constexpr uint32_t kCellPlaybackAt = 0xE8;
  static constexpr uint32_t kCellPositionAt = 0xEA;
  static constexpr uint32_t kHeaderSize = 0xEC;

  uint8_t program_count = 0;
  uint8_t cell_count = 0;
  uint16_t next = 0;
  uint16_t previous = 0;
  uint16_t go_up = 0;
  // From the PGC's start; 0: none.
  uint16_t command_table_offset = 0;
  uint16_t program_map_offset = 0;
  uint16_t cell_playback_offset = 0;
  uint16_t cell_position_offset = 0;
  std::vector<uint8_t> program_map;  // the entry cell of each program, from 1
  std::vector<CellPlayback> playback;
  std::vector<CellPosition> positions;
};

// The search pointers of PGCs and the PGCs they point at, of VTS_PGCIT or of one menu language
// unit. Offsets count from the table's (or unit's) start.
struct ProgramChainTable {
  static constexpr uint32_t kHeaderSize = 8;
  static constexpr uint32_t kPointerSize = 8;
  static constexpr uint32_t kOffsetInPointer = 4;

  uint16_t count = 0;
  uint32_t last_byte = 0;
  std::vector<uint32_t> offsets;
  std::vector<ProgramChain> chains;
};

struct MenuLanguageUnit {
  uint32_t offset = 0;  // from the start of VTSM_PGCI_UT
  ProgramChainTable table;
};

struct MenuUnitTable {
  uint16_t count = 0;
  uint32_t last_byte = 0;
  std::vector<MenuLanguageUnit> units;
};

struct VobuAddressMap {
  static constexpr uint32_t kHeaderSize = 4;
  uint32_t last_byte = 0;
  std::vector<uint32_t> starts;
  // How many entries an end address counts.
  static uint64_t CountFor(uint32_t last_byte);
};

struct TimeMap {
  static constexpr uint32_t kHeaderSize = 4;
  static constexpr uint32_t kDiscontinuityBit = 0x80000000;
  uint8_t time_unit = 0;          // seconds
  std::vector<uint32_t> entries;  // as stored: the flag and a sector
};

struct TimeMapTable {
  static constexpr uint32_t kHeaderSize = 8;
  uint16_t count = 0;
  uint32_t last_byte = 0;
  std::vector<uint32_t> offsets;
  std::vector<TimeMap> maps;
};

// Everything of a VTSI that the layer-break edits change, one copyable value.
struct VtsiTables {
  uint32_t last_ifo_sector = 0;  // VTSI_EA
  uint32_t last_sector = 0;      // VTS_EA
  uint32_t menu_vobs_sector = 0;
  uint32_t title_vobs_sector = 0;
  // The eight tables, in the order of their fields in VTSI_MAT; 0: absent.
  enum Table {
    kChapters,
    kTitleChains,
    kMenuUnits,
    kTimeMaps,
    kMenuCells,
    kMenuVobus,
    kTitleCells,
    kTitleVobus,
    kTableCount
  };
  std::array<uint32_t, kTableCount> table_sectors{};

  ProgramChainTable title_chains;
  MenuUnitTable menu_units;
  CellAddressTable menu_cells;
  VobuAddressMap menu_vobus;
  CellAddressTable title_cells;
  VobuAddressMap title_vobus;
  TimeMapTable time_maps;

  // None unless the image is a VTSI whose tables all lie inside it.
  static std::optional<VtsiTables> Parse(ByteView image);
  // Writes the fields back where they were read; a field outside the image is skipped. Absent
  // tables are not written.
  void Serialize(std::span<uint8_t> image) const;
};

}  // namespace vorx::dvd
