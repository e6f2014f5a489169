// The information files of DVD-Video (VIDEO_TS.IFO, VTS_nn_0.IFO and their .BUP copies): the fields
// of their management tables that address sectors, and the tables those fields point at.
// All numbers are big-endian. Sector numbers in a management table count from the file's first
// sector; those in cell tables from the first sector of the domain's VOB files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx::dvd {

inline constexpr uint32_t kSectorSize = 2048;
// A VOB file holds at most this many sectors: 1 GiB less one sector.
inline constexpr uint32_t kMaxVobSectors = 524287;

enum class IfoKind { VideoManager, TitleSet };

// The 12 bytes with which each information file begins.
bool HasIdentifier(ByteView file, IfoKind kind);

// VMGI_MAT, at the start of VIDEO_TS.IFO.
struct VmgiMat {
  static constexpr uint32_t kLastSectorAt = 0x0C;     // VMG_EA
  static constexpr uint32_t kLastIfoSectorAt = 0x1C;  // VMGI_EA
  static constexpr uint32_t kTitleSetCountAt = 0x3E;
  static constexpr uint32_t kProviderAt = 0x40;
  static constexpr uint32_t kProviderSize = 32;
  static constexpr uint32_t kMenuVobsSectorAt = 0xC0;  // VMGM_VOBS_SA
  static constexpr uint32_t kTitleSearchTableAt = 0xC4;
  static constexpr uint32_t kMenuCellTableAt = 0xD8;
  static constexpr uint32_t kSize = 0x100;

  uint32_t last_sector = 0;
  uint32_t last_ifo_sector = 0;
  uint16_t title_set_count = 0;
  std::string provider;  // up to its first zero byte
  uint32_t menu_vobs_sector = 0;
  uint32_t title_search_table_sector = 0;  // 0: none
  uint32_t menu_cell_table_sector = 0;     // 0: none

  // None unless the bytes begin with a whole table of a video manager.
  static std::optional<VmgiMat> Parse(ByteView file);
};

// VTSI_MAT, at the start of VTS_nn_0.IFO.
struct VtsiMat {
  static constexpr uint32_t kLastSectorAt = 0x0C;       // VTS_EA
  static constexpr uint32_t kLastIfoSectorAt = 0x1C;    // VTSI_EA
  static constexpr uint32_t kMenuVobsSectorAt = 0xC0;   // VTSM_VOBS_SA
  static constexpr uint32_t kTitleVobsSectorAt = 0xC4;  // VTSTT_VOBS_SA
  static constexpr uint32_t kChapterTableAt = 0xC8;
  static constexpr uint32_t kTitleChainTableAt = 0xCC;
  static constexpr uint32_t kMenuChainTableAt = 0xD0;
  static constexpr uint32_t kTimeMapTableAt = 0xD4;
  static constexpr uint32_t kMenuCellTableAt = 0xD8;
  static constexpr uint32_t kMenuVobuMapAt = 0xDC;
  static constexpr uint32_t kTitleCellTableAt = 0xE0;
  static constexpr uint32_t kTitleVobuMapAt = 0xE4;
  static constexpr uint32_t kSize = 0x100;

  uint32_t last_sector = 0;
  uint32_t last_ifo_sector = 0;
  uint32_t menu_vobs_sector = 0;  // 0: no menu
  uint32_t title_vobs_sector = 0;
  uint32_t chapter_table_sector = 0;
  uint32_t title_chain_table_sector = 0;
  uint32_t menu_chain_table_sector = 0;
  uint32_t time_map_table_sector = 0;
  uint32_t menu_cell_table_sector = 0;
  uint32_t menu_vobu_map_sector = 0;
  uint32_t title_cell_table_sector = 0;
  uint32_t title_vobu_map_sector = 0;

  static std::optional<VtsiMat> Parse(ByteView file);
};

// TT_SRPT of the video manager: where each title's title set starts.
struct TitleSearchTable {
  static constexpr uint32_t kHeaderSize = 8;
  static constexpr uint32_t kEntrySize = 12;

  struct Title {
    uint8_t title_set = 0;          // VTSN
    uint8_t title_in_set = 0;       // VTS_TTN
    uint32_t title_set_sector = 0;  // VTS_SA: sectors from VIDEO_TS.IFO to VTS_nn_0.IFO
    uint64_t sector_field_at = 0;   // where VTS_SA lies in the table
  };

  std::vector<Title> titles;

  // `table` begins with the table. None when its titles do not lie inside it.
  static std::optional<TitleSearchTable> Parse(ByteView table);
};

// VMGM_C_ADT, VTSM_C_ADT and VTS_C_ADT: the sectors of each piece of a cell.
struct CellAddressTable {
  static constexpr uint32_t kHeaderSize = 8;
  static constexpr uint32_t kEntrySize = 12;

  struct Piece {
    uint16_t vob_id = 0;
    uint8_t cell_id = 0;
    uint32_t first_sector = 0;
    uint32_t last_sector = 0;  // inclusive
  };

  uint16_t vob_count = 0;
  uint32_t last_byte = 0;  // the end address: offset of the table's last byte
  std::vector<Piece> pieces;

  // None when an entry that the end address counts does not lie inside `table`.
  static std::optional<CellAddressTable> Parse(ByteView table);
  // Sectors from the first to behind the last that a cell addresses; 0 for no cell or only sector
  // 0.
  uint64_t Extent() const;
};

}  // namespace vorx::dvd
