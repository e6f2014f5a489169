// The tables of a title set's information file, loaded from its memory image, asked where a
// layer break may lie, and edited for one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dvdvideo/dual/ifo_image_file.h"
#include "formats/dvd/vtsi_tables.h"

namespace vorx {

enum class VobDomain { Title, Menu };

inline constexpr uint32_t kNoSector = UINT32_MAX;
inline constexpr uint16_t kNoCellId = 0xFFFF;

// Where FindLayerBreak() puts the break, in sectors from the title VOBS start.
struct VtsiBreak {
  uint32_t sector = kNoSector;
  uint32_t cell_end = kNoSector;
  bool inside_cell = false;
  uint16_t new_cell_id = kNoCellId;
};

// Works on an image that someone else owns and that stays in place.
class VtsiPatch {
 public:
  // Sectors of room that a patched file always carries, moved in behind the grown tables.
  static constexpr uint32_t kRoomSectors = 2;
  // A PGC's cells are numbered in one byte.
  static constexpr uint32_t kMaxCells = 255;

  // Without tables when the image is no readable VTSI.
  void Load(std::span<uint8_t> image);
  bool HasTables() const { return tables_.has_value(); }
  const dvd::VtsiTables* tables() const { return tables_ ? &*tables_ : nullptr; }

  // Sectors of the domain's VOBS; kNoSector where the answer is none.
  uint32_t FindFirstNonSeamlessCellStart(VobDomain domain) const;
  uint32_t FindFirstCellStartAtOrAfter(uint32_t sector, VobDomain domain) const;
  uint32_t FindCellLastSector(uint32_t sector, VobDomain domain) const;  // start <= sector < last
  uint32_t FindCellVobId(uint32_t sector, VobDomain domain) const;       // start <= sector <= last
  uint8_t FindCellId(uint32_t vob_id, uint32_t sector, VobDomain domain) const;  // 0: none
  uint32_t FindVobuStartAtOrBefore(uint32_t sector, VobDomain domain) const;

  // The break within the title sectors [lo, hi]: the first non-seamless cell, else the first
  // cell start, else the first VOBU strictly inside; none where a cell could not be split.
  VtsiBreak FindLayerBreak(uint32_t lo, uint32_t hi) const;
  // Whether the cell that holds the sector can take one more cell behind it.
  bool CanSplitAt(uint32_t sector) const;

  // Moves the room sectors in behind the domain's PGC table and cell address table.
  void ReserveTableSectors(VobDomain domain);
  // The same where the VOBS now begin elsewhere (sectors from the IFO; 0: not given), with the
  // padding in front of the break in the domain's VOBS.
  void ReserveTableSectors(VobDomain domain, uint32_t padding, uint32_t new_title_start,
                           uint32_t new_menu_start);
  // Ends seamless playback into the cell that begins at the break.
  void MarkCellBeforeBreak(uint32_t break_sector, VobDomain domain);
  // Splits the title cell that holds the break into two, of which the second gets the id.
  void SplitTitleCell(uint32_t break_sector, uint32_t elapsed_at_break, uint8_t new_cell_id);
  // Adds `delta` to every sector address of the domain at or after `from`.
  void ShiftAddresses(uint32_t from, uint32_t delta, VobDomain domain);

  // After the image was moved or grown; the bound of the fields stays.
  void Rebase(std::span<uint8_t> image) { image_ = {image.data(), image_.size()}; }
  void Serialize();
  // The same, after edits to the tables in place.
  dvd::VtsiTables& EditTables() { return *tables_; }

 private:
  const dvd::CellAddressTable& Cells(VobDomain domain) const;
  void InsertSector(uint32_t sector);
  void InsertRoomBehind(dvd::VtsiTables& tables, dvd::VtsiTables::Table table);
  void InsertRoom(dvd::VtsiTables& tables, VobDomain domain);
  void MoveChainsBehindGrownOnes(dvd::VtsiTables& tables, const std::vector<uint32_t>& growth);

  std::span<uint8_t> image_;
  std::optional<dvd::VtsiTables> tables_;
};

// VTS_nn_0.IFO or its BUP, in memory with two sectors of room, patched for a layer break.
class VtsiPatchFile final : public IfoImageFile, public VtsiPatch {
 public:
  explicit VtsiPatchFile(std::unique_ptr<PFile> inner);

  // The title sectors as FindLayerBreak() found them; the file grows by the padding.
  bool ApplyLayerBreak(uint32_t padding, uint32_t break_sector, uint32_t elapsed_at_break);
  uint16_t new_cell_id() const { return new_cell_id_; }

 private:
  uint16_t new_cell_id_ = kNoCellId;
};

}  // namespace vorx
