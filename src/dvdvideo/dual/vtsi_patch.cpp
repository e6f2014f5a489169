/*
 * Parses a VTSI image into tables, answers from them where a layer break may go, and edits them
 * for that break. An edit changes the tables, moves raw bytes of the image where a table needs
 * space, and ends by writing the tables back with Serialize(). Room has to be reserved before a
 * cell is split, because the split lengthens the PGC table and the cell address table.
 * ApplyLayerBreak() keeps that order: grow the file, rebase, correct the sector totals, reserve
 * room, then mark or split the cell. Without parsed tables the Find functions answer none and the
 * edits do nothing.
 */
#include "dvdvideo/dual/vtsi_patch.h"

#include <algorithm>
#include <cstring>

#include "foundation/time/playback_time.h"

namespace vorx {
namespace {

using dvd::CellAddressTable;
using dvd::CellPlayback;
using dvd::ProgramChain;
using dvd::VtsiTables;

// What one split adds to a PGC: an entry in its playback table and one in its position table.
constexpr uint32_t kCellGrowth = CellPlayback::kSize + dvd::CellPosition::kSize;
constexpr uint8_t kStillTimeByte = 2;
constexpr uint8_t kCellCommandByte = 3;

// A template so that the searches can pass const tables and the edits mutable ones. Menu chains
// sit one level deeper, inside their units.
template <typename Tables, typename Action>
void ForEachChain(Tables& tables, VobDomain domain, Action action) {
  if (domain == VobDomain::Title) {
    for (auto& chain : tables.title_chains.chains) action(chain);
  } else {
    for (auto& unit : tables.menu_units.units) {
      for (auto& chain : unit.table.chains) action(chain);
    }
  }
}

uint8_t EndSeamlessPlayback(uint8_t category) {
  return (category & ~dvd::kSeamlessPlaybackBit) | dvd::kSeamlessAngleChangeBit;
}

// The sectors before a VOBU may not be signed comparisons of sectors as the cells store them.
bool Holds(uint32_t first, uint32_t value, uint32_t last) {
  // Both ends count as inside, unlike in FindCellLastSector().
  return static_cast<int32_t>(first) <= static_cast<int32_t>(value) &&
         static_cast<int32_t>(value) <= static_cast<int32_t>(last);
}

}  // namespace

void VtsiPatch::Load(std::span<uint8_t> image) {
  image_ = image;
  tables_ = dvd::VtsiTables::Parse(ByteView(image.data(), image.size()));
}

// Dereferences tables_, so callers check first that it is set.
const CellAddressTable& VtsiPatch::Cells(VobDomain domain) const {
  return domain == VobDomain::Title ? tables_->title_cells : tables_->menu_cells;
}

uint32_t VtsiPatch::FindFirstNonSeamlessCellStart(VobDomain domain) const {
  if (!tables_) return kNoSector;
  uint32_t found = kNoSector;
  ForEachChain(*tables_, domain, [&](const ProgramChain& chain) {
    for (size_t i = 0; found == kNoSector && i < chain.playback.size(); ++i) {
      // In the title domain the first cell of a chain does not count, since no cell of that chain
      // plays before it. The answer is the first match in chain order, which need not be the
      // lowest sector.
      const bool counts = domain == VobDomain::Menu || i > 0;
      if (counts && (chain.playback[i].category[0] & dvd::kSeamlessPlaybackBit) == 0) {
        found = chain.playback[i].first_vobu_start;
      }
    }
  });
  return found;
}

uint32_t VtsiPatch::FindFirstCellStartAtOrAfter(uint32_t sector, VobDomain domain) const {
  if (!tables_) return kNoSector;
  uint32_t found = kNoSector;
  bool any = false;
  for (const CellAddressTable::Piece& piece : Cells(domain).pieces) {
    // Takes the minimum, so the pieces may be in any order: with starts 0, 500 and 300, asking
    // from 200 answers 300.
    if (piece.first_sector >= sector && (!any || piece.first_sector < found)) {
      found = piece.first_sector;
      any = true;
    }
  }
  return found;
}

uint32_t VtsiPatch::FindCellLastSector(uint32_t sector, VobDomain domain) const {
  if (!tables_) return kNoSector;
  for (const CellAddressTable::Piece& piece : Cells(domain).pieces) {
    // The last sector itself is excluded: in a cell of sectors 100 to 199, 198 answers 199, but
    // 199 answers kNoSector. FindCellVobId() does accept 199.
    if (piece.first_sector <= sector && sector < piece.last_sector) return piece.last_sector;
  }
  return kNoSector;
}

uint32_t VtsiPatch::FindCellVobId(uint32_t sector, VobDomain domain) const {
  if (!tables_) return kNoSector;
  for (const CellAddressTable::Piece& piece : Cells(domain).pieces) {
    if (piece.first_sector <= sector && sector <= piece.last_sector) return piece.vob_id;
  }
  return kNoSector;
}

uint8_t VtsiPatch::FindCellId(uint32_t vob_id, uint32_t sector, VobDomain domain) const {
  if (!tables_) return 0;
  for (const CellAddressTable::Piece& piece : Cells(domain).pieces) {
    // The VOB is compared too, because cell ids repeat from one VOB to the next.
    if (piece.vob_id == vob_id && piece.first_sector <= sector && sector < piece.last_sector) {
      return piece.cell_id;
    }
  }
  return 0;
}

uint32_t VtsiPatch::FindVobuStartAtOrBefore(uint32_t sector, VobDomain domain) const {
  if (!tables_) return kNoSector;
  const auto& starts =
      (domain == VobDomain::Title ? tables_->title_vobus : tables_->menu_vobus).starts;
  // Relies on ascending starts. With 0, 12 and 30, sector 20 stops at 30 and answers 12. Sector 40
  // finds no start above it and answers kNoSector, so a caller needs a later VOBU to exist;
  // SplitTitleCell() asks for b - 1, and the VOBU at b is that one.
  const auto above = std::ranges::find_if(starts, [&](uint32_t start) { return start > sector; });
  if (above == starts.end() || above == starts.begin()) return kNoSector;
  return *(above - 1);
}

// Needs loaded tables, because the chains are read without a check. The new cell gets the old id
// plus one, which has to fit in a byte, hence the refusal at 255. The title chains must all have a
// free cell number, even those that do not play this cell.
bool VtsiPatch::CanSplitAt(uint32_t sector) const {
  const uint32_t vob_id = FindCellVobId(sector, VobDomain::Title);
  if (FindCellId(vob_id, sector, VobDomain::Title) >= kMaxCells) return false;
  bool room = true;
  ForEachChain(*tables_, VobDomain::Title,
               [&](const ProgramChain& chain) { room = room && chain.cell_count < kMaxCells; });
  return room;
}

VtsiBreak VtsiPatch::FindLayerBreak(uint32_t lo, uint32_t hi) const {
  if (!tables_) return {};
  const auto next_cell_id = [&](uint32_t sector) {
    const uint32_t vob_id = FindCellVobId(sector, VobDomain::Title);
    return static_cast<uint16_t>(FindCellId(vob_id, sector, VobDomain::Title) + 1);
  };
  const uint32_t non_seamless = FindFirstNonSeamlessCellStart(VobDomain::Title);
  // Here the break falls where playback already pauses, so nothing is split and new_cell_id stays
  // kNoCellId. When this cell lies outside the window, the two searches below decide.
  if (non_seamless != kNoSector && lo <= non_seamless && non_seamless <= hi) {
    return {.sector = non_seamless, .cell_end = FindCellLastSector(non_seamless, VobDomain::Title)};
  }
  const uint32_t cell = FindFirstCellStartAtOrAfter(lo, VobDomain::Title);
  // The search answered the lowest start from lo on, so if that one is beyond hi, no cell starts
  // in the window.
  if (cell != kNoSector && static_cast<int32_t>(cell) <= static_cast<int32_t>(hi)) {
    return {.sector = cell, .cell_end = cell, .new_cell_id = next_cell_id(cell)};
  }
  for (const uint32_t vobu : tables_->title_vobus.starts) {
    // Both bounds are exclusive: for lo 1000 and hi 2000, VOBUs at 1000 and 1012 give 1012. The
    // first VOBU that fits settles the result, whether or not its cell can be split.
    if (lo < vobu && vobu < hi) {
      // A PGC numbers at most 255 cells: such a cell stays whole, and the disc without a break.
      if (!CanSplitAt(vobu)) return {};
      return {.sector = vobu,
              .cell_end = FindCellLastSector(vobu, VobDomain::Title),
              .inside_cell = true,
              .new_cell_id = next_cell_id(vobu)};
    }
  }
  return {};
}

// The image keeps its size, so whatever its last sector held falls off the end; that sector must
// be spare. In an image of 10 sectors, inserting at 4 moves sectors 4 to 8 to 5 to 9 and zeroes 4.
void VtsiPatch::InsertSector(uint32_t sector) {
  const uint64_t at = uint64_t{sector} * dvd::kSectorSize;
  if (at >= image_.size()) return;
  const uint64_t moved =
      image_.size() - at > dvd::kSectorSize ? image_.size() - at - dvd::kSectorSize : 0;
  std::memmove(image_.data() + at + dvd::kSectorSize, image_.data() + at, moved);
  std::memset(image_.data() + at, 0, std::min<uint64_t>(dvd::kSectorSize, image_.size() - at));
}

void VtsiPatch::InsertRoomBehind(VtsiTables& tables, VtsiTables::Table table) {
  const uint32_t own = tables.table_sectors[table];
  if (own == 0) return;
  uint32_t next = kNoSector;
  bool any = false;
  for (const uint32_t sector : tables.table_sectors) {
    // Looks for the nearest table behind this one, as the tables need not lie in the order of the
    // enum.
    if (static_cast<int32_t>(sector) > static_cast<int32_t>(own) && (!any || sector < next)) {
      next = sector;
      any = true;
    }
  }
  // Nothing lies behind the last table, so it can grow into the end of the image without a move.
  if (!any) return;
  InsertSector(next);
  for (size_t t = 0; t < VtsiTables::kTableCount; ++t) {
    // With tables at 1, 8 and 9 and room wanted behind the first, the others become 9 and 10, in
    // step with the bytes that InsertSector() moved.
    if (t != static_cast<size_t>(table) && tables.table_sectors[t] >= next)
      ++tables.table_sectors[t];
  }
}

void VtsiPatch::ReserveTableSectors(VobDomain domain) {
  if (!tables_) return;
  VtsiTables tables = *tables_;
  // Zero means that there are no such VOBS and has to stay zero.
  if (tables.menu_vobs_sector != 0) tables.menu_vobs_sector += kRoomSectors;
  if (tables.title_vobs_sector != 0) tables.title_vobs_sector += kRoomSectors;
  tables.last_sector += kRoomSectors;
  tables.last_ifo_sector += kRoomSectors;
  InsertRoom(tables, domain);
  tables_ = std::move(tables);
  Serialize();
}

void VtsiPatch::InsertRoom(VtsiTables& tables, VobDomain domain) {
  const bool title = domain == VobDomain::Title;
  // The first call may move the cell address table. The second reads its new sector from `tables`,
  // so both calls have to work on the same copy.
  InsertRoomBehind(tables, title ? VtsiTables::kTitleChains : VtsiTables::kMenuUnits);
  InsertRoomBehind(tables, title ? VtsiTables::kTitleCells : VtsiTables::kMenuCells);
}

void VtsiPatch::ReserveTableSectors(VobDomain domain, uint32_t padding, uint32_t new_title_start,
                                    uint32_t new_menu_start) {
  if (!tables_) return;
  if (new_title_start == 0 && new_menu_start == 0) {
    ReserveTableSectors(domain);
    return;
  }
  VtsiTables tables = *tables_;
  const bool title = domain == VobDomain::Title;
  const uint32_t old_start = title ? tables.title_vobs_sector : tables.menu_vobs_sector;
  const uint32_t given = title ? new_title_start : new_menu_start;
  // A start that was not given counts as unchanged, so it adds nothing to last_sector below.
  const uint32_t new_start = given != 0 ? given : old_start;
  if (new_menu_start != 0 && tables.menu_vobs_sector != 0) tables.menu_vobs_sector = new_menu_start;
  if (new_title_start != 0 && tables.title_vobs_sector != 0) {
    tables.title_vobs_sector = new_title_start;
  }
  // Unsigned wrap-around makes this right for a move to the front as well: from 20 to 10 without
  // padding adds 2 - 20 + 10, which lowers last_sector by 8.
  tables.last_sector += kRoomSectors + padding - old_start + new_start;
  tables.last_ifo_sector += kRoomSectors;
  InsertRoom(tables, domain);
  tables_ = std::move(tables);
  Serialize();
}

void VtsiPatch::MarkCellBeforeBreak(uint32_t break_sector, VobDomain domain) {
  if (!tables_) return;
  // The cell is found by the last sector in front of the break, in as many chains as play it. For
  // a break at 0 this is -1 when compared as signed, which no cell starting at 0 holds.
  const uint32_t before = break_sector - 1;
  ForEachChain(*tables_, domain, [&](ProgramChain& chain) {
    for (CellPlayback& cell : chain.playback) {
      if (Holds(cell.first_vobu_start, before, cell.last_vobu_end)) {
        cell.category[0] = EndSeamlessPlayback(cell.category[0]);
      }
    }
  });
  Serialize();
}

// Splits at b, giving the second part the id n. The searches keep reading the old layout in
// tables_ while the edits go to the copy, until the copy replaces it at the end.
void VtsiPatch::SplitTitleCell(uint32_t b, uint32_t elapsed_at_break, uint8_t n) {
  if (!tables_) return;
  VtsiTables tables = *tables_;
  const uint32_t v = FindCellVobId(b, VobDomain::Title);
  const auto renumber = [&](auto& cell) {
    // Frees the id n before anything is inserted: with n = 3, cells 1, 2, 3, 4 of the VOB become
    // 1, 2, 4, 5. Run later, it would renumber the new cell too.
    if (cell.vob_id == v && cell.cell_id >= n) ++cell.cell_id;
  };
  for (ProgramChain& chain : tables.title_chains.chains)
    std::ranges::for_each(chain.positions, renumber);
  std::ranges::for_each(tables.title_cells.pieces, renumber);

  auto& pieces = tables.title_cells.pieces;
  for (size_t i = 0; i < pieces.size(); ++i) {
    // A piece of sectors 100 to 199 split at 150 becomes 100 to 149 and 150 to 199. One that
    // already begins at b is left alone.
    if (pieces[i].first_sector < b && b < pieces[i].last_sector) {
      CellAddressTable::Piece second = pieces[i];
      second.cell_id = n;
      second.first_sector = b;
      pieces[i].last_sector = b - 1;
      pieces.insert(pieces.begin() + static_cast<ptrdiff_t>(i) + 1, second);
      tables.title_cells.last_byte += CellAddressTable::kEntrySize;
      ++i;
    }
  }

  const uint32_t last_vobu_before = FindVobuStartAtOrBefore(b - 1, VobDomain::Title);
  // Bytes added per chain, by chain index, for moving the PGCs afterwards.
  std::vector<uint32_t> growth(tables.title_chains.chains.size(), 0);
  for (size_t c = 0; c < tables.title_chains.chains.size(); ++c) {
    ProgramChain& chain = tables.title_chains.chains[c];
    // The two lists run in parallel, so the split inserts into both at the same index.
    for (size_t i = 0; i < chain.playback.size() && i < chain.positions.size(); ++i) {
      CellPlayback& first = chain.playback[i];
      if (!(static_cast<int32_t>(first.first_vobu_start) < static_cast<int32_t>(b) &&
            static_cast<int32_t>(b) < static_cast<int32_t>(first.last_vobu_end))) {
        continue;
      }
      CellPlayback second = first;
      first.last_vobu_start = last_vobu_before;
      first.last_vobu_end = b - 1;
      // The interleaved unit may not end beyond the shortened cell; a smaller value, such as 0,
      // stays.
      if (static_cast<int32_t>(first.first_ilvu_end) > static_cast<int32_t>(b - 1)) {
        first.first_ilvu_end = b - 1;
      }
      // For a cell of 10 minutes with 4 elapsed at the break, the rest is 6, and the first part
      // gets 10 - 6 = 4.
      const uint32_t rest = PlaybackTimeDifference(first.playback_time, elapsed_at_break);
      first.playback_time = PlaybackTimeDifference(first.playback_time, rest);
      second.playback_time = rest;
      // A still or a command of the cell belongs to its end, which is now the second part's.
      first.category[kStillTimeByte] = 0;
      first.category[kCellCommandByte] = 0;
      // Playback crosses to the other layer on entering the second part, so it cannot be joined
      // seamlessly.
      second.category[0] = EndSeamlessPlayback(second.category[0]);
      second.first_vobu_start = b;
      chain.playback.insert(chain.playback.begin() + static_cast<ptrdiff_t>(i) + 1, second);
      chain.positions.insert(chain.positions.begin() + static_cast<ptrdiff_t>(i) + 1,
                             {.vob_id = static_cast<uint16_t>(v), .cell_id = n});
      ++chain.cell_count;
      // The position table follows the playback table and is pushed back by the one entry added
      // there; its own new entry does not move its start.
      chain.cell_position_offset += CellPlayback::kSize;
      tables.title_chains.last_byte += kCellGrowth;
      if (chain.program_map_offset != 0) {
        for (uint8_t& entry : chain.program_map) {
          // Program map entries are cell numbers counted from 1, while i counts from 0. Splitting
          // cell 3 (i = 2) turns a map of 1, 3, 4 into 1, 3, 5: the program that starts with the
          // split cell still does.
          if (entry > i + 1) ++entry;
        }
      }
      growth[c] += kCellGrowth;
      ++i;
    }
  }
  // Has to run before tables_ is replaced, because it takes the old end of the table from there,
  // and before Serialize() writes at the new offsets.
  MoveChainsBehindGrownOnes(tables, growth);
  tables_ = std::move(tables);
  Serialize();
}

void VtsiPatch::MoveChainsBehindGrownOnes(VtsiTables& tables, const std::vector<uint32_t>& growth) {
  const uint64_t table =
      uint64_t{tables.table_sectors[VtsiTables::kTitleChains]} * dvd::kSectorSize;
  std::vector<uint32_t>& offsets = tables.title_chains.offsets;
  std::vector<size_t> order(offsets.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // PGCs need not be stored in the order of their numbers, so the positions are worked out in
  // offset order.
  std::ranges::stable_sort(order, {}, [&](size_t i) { return offsets[i]; });
  // Each PGC moves by what the PGCs in front of it grew; the last one first, so that nothing is
  // overwritten before it moved.
  std::vector<uint32_t> shift(offsets.size(), 0);
  uint32_t grown = 0;
  for (const size_t i : order) {
    // Growths of 10, 0 and 10 in offset order give shifts of 0, 10 and 10: a PGC's own growth does
    // not move its start.
    shift[i] = grown;
    grown += growth[i];
  }
  const uint64_t old_end = uint64_t{tables_->title_chains.last_byte} + 1;
  for (size_t k = order.size(); k-- > 0;) {
    const size_t i = order[k];
    if (shift[i] == 0) continue;
    const uint64_t from = table + offsets[i];
    const uint64_t to_end = table + (k + 1 < order.size() ? offsets[order[k + 1]] : old_end);
    if (to_end <= from || to_end + shift[i] > image_.size()) continue;
    std::memmove(image_.data() + from + shift[i], image_.data() + from, to_end - from);
    offsets[i] += shift[i];
  }
}

void VtsiPatch::ShiftAddresses(uint32_t from, uint32_t delta, VobDomain domain) {
  if (!tables_) return;
  VtsiTables tables = *tables_;
  // Cell playback sectors compare as signed, as in Holds(); the address table's compare as
  // unsigned.
  const auto grow = [&](uint32_t& sector, uint32_t at_least, bool is_signed) {
    const bool moves = is_signed ? static_cast<int32_t>(sector) >= static_cast<int32_t>(at_least)
                                 : sector >= at_least;
    if (moves) sector += delta;
  };
  const bool title = domain == VobDomain::Title;
  for (auto& piece : (title ? tables.title_cells : tables.menu_cells).pieces) {
    grow(piece.first_sector, from, false);
    // Last sectors are tested against from - 1, so the cell that ends right before the break takes
    // in the inserted sectors. With from 150 and delta 10, an end at 149 becomes 159 and a start
    // at 150 becomes 160, which leaves no gap.
    grow(piece.last_sector, from - 1, false);
  }
  ForEachChain(tables, domain, [&](ProgramChain& chain) {
    for (CellPlayback& cell : chain.playback) {
      grow(cell.first_vobu_start, from, true);
      grow(cell.last_vobu_start, from, true);
      grow(cell.first_ilvu_end, from - 1, true);
      grow(cell.last_vobu_end, from - 1, true);
    }
  });
  for (uint32_t& start : (title ? tables.title_vobus : tables.menu_vobus).starts) {
    if (title ? start >= from : start > from) start += delta;
  }
  if (title) {
    // The top flag of a time map entry is no part of the address: it is masked off for the
    // comparison and put back unchanged, and the sum is masked so that it cannot spill into it.
    constexpr uint32_t kSectorBits = ~dvd::TimeMap::kDiscontinuityBit;
    for (dvd::TimeMap& map : tables.time_maps.maps) {
      for (uint32_t& entry : map.entries) {
        const uint32_t sector = entry & kSectorBits;
        if (sector >= from)
          entry = (entry & dvd::TimeMap::kDiscontinuityBit) | ((sector + delta) & kSectorBits);
      }
    }
  }
  tables_ = std::move(tables);
  Serialize();
}

void VtsiPatch::Serialize() {
  if (tables_) tables_->Serialize(image_);
}

}  // namespace vorx

namespace vorx {

VtsiPatchFile::VtsiPatchFile(std::unique_ptr<PFile> inner)
    : IfoImageFile(std::move(inner), /*with_extra=*/true) {
  // After a failed read no tables are loaded, and ApplyLayerBreak() answers false.
  if (!failed()) Load(image());
}

bool VtsiPatchFile::ApplyLayerBreak(uint32_t padding, uint32_t break_sector,
                                    uint32_t elapsed_at_break) {
  // Resets the id of an earlier call, so that it is set only when this call splits a cell.
  new_cell_id_ = kNoCellId;
  if (!HasTables()) return false;
  if (padding != 0) {
    Grow(padding * dvd::kSectorSize);
    // Growing may move the buffer, and the span would then point at the old one.
    Rebase(image());
    dvd::VtsiTables& tables = EditTables();
    tables.last_ifo_sector += padding;
    tables.last_sector += padding;
    if (tables.menu_vobs_sector != 0) tables.menu_vobs_sector += padding;
    if (tables.title_vobs_sector != 0) tables.title_vobs_sector += padding;
  }
  // The title set ends behind its BUP, which grows as much as the IFO.
  EditTables().last_sector += padding + kRoomSectors;
  // A cell already begins at the break, so marking is enough and new_cell_id() stays kNoCellId.
  if (FindFirstCellStartAtOrAfter(break_sector, VobDomain::Title) == break_sector) {
    ReserveTableSectors(VobDomain::Title);
    MarkCellBeforeBreak(break_sector, VobDomain::Title);
    return true;
  }
  const auto& vobus = tables()->title_vobus.starts;
  // A cell can be divided only where a VOBU begins.
  if (std::ranges::find(vobus, break_sector) == vobus.end() || !CanSplitAt(break_sector)) {
    return false;
  }
  const uint32_t vob_id = FindCellVobId(break_sector, VobDomain::Title);
  // Read before the split renumbers the cells. CanSplitAt() has made sure that the sum is at most
  // 255, so the cast below loses nothing.
  new_cell_id_ = static_cast<uint16_t>(FindCellId(vob_id, break_sector, VobDomain::Title) + 1);
  ReserveTableSectors(VobDomain::Title);
  SplitTitleCell(break_sector, elapsed_at_break, static_cast<uint8_t>(new_cell_id_));
  return true;
}

}  // namespace vorx
