/*
 * Reads the program chains, cell tables, VOBU maps and time maps of a VTSI image into plain
 * values, and writes changed values back over the same image. The parsers test a range against the
 * image before they copy from it, and one table that fails makes the whole result empty. The
 * writers mirror the parsers with the same offset constants, so a layout change has to be made on
 * both sides. One byte budget runs through the parsers of title chains, menu units and time maps
 * and limits what they may copy together.
 */
#include "formats/dvd/vtsi_tables.h"

namespace vorx::dvd {
namespace {

// In a cell position the cell number is the last of four bytes; in a piece of the cell address
// table it directly follows the 16-bit VOB number.
constexpr uint32_t kCellIdInPosition = 3;
constexpr uint32_t kCellIdInPiece = 2;
constexpr uint32_t kPieceFirstAt = 4;
constexpr uint32_t kPieceLastAt = 8;
constexpr uint32_t kTimeUnitAt = 0;
constexpr uint32_t kTimeEntryCountAt = 2;
// Chain tables, menu unit tables, time map tables and cell address tables share this start: a
// 16-bit count at 0 and the 32-bit offset of the table's last byte at 4.
constexpr uint32_t kTableCountAt = 0;
constexpr uint32_t kTableLastByteAt = 4;

// Indexed by VtsiTables::Table, so the order must follow that enum. With two entries swapped, one
// table would be parsed with the layout of another.
constexpr std::array<uint32_t, VtsiTables::kTableCount> kTableFieldsAt = {
    VtsiMat::kChapterTableAt,   VtsiMat::kTitleChainTableAt, VtsiMat::kMenuChainTableAt,
    VtsiMat::kTimeMapTableAt,   VtsiMat::kMenuCellTableAt,   VtsiMat::kMenuVobuMapAt,
    VtsiMat::kTitleCellTableAt, VtsiMat::kTitleVobuMapAt};

// Sector numbers come from the image and can be any 32-bit value. Without the widening, sector
// 0x200000 times 2048 bytes would wrap from 2^32 to 0 and point back at the start of the image.
uint64_t TableAt(uint32_t sector) { return uint64_t{sector} * kSectorSize; }

// Writes only fields that lie wholly inside the image.
class Writer {
 public:
  explicit Writer(std::span<uint8_t> image) : image_(image) {}

  void U8(uint64_t at, uint8_t value) {
    if (Fits(at, 1)) image_[at] = value;
  }
  void Be16(uint64_t at, uint16_t value) {
    if (Fits(at, 2)) WriteBigEndian<2>(&image_[at], value);
  }
  void Be32(uint64_t at, uint32_t value) {
    if (Fits(at, 4)) WriteBigEndian<4>(&image_[at], value);
  }

 private:
  // The sum at + width is never formed, so it cannot overflow, and the first test keeps the
  // subtraction from wrapping. In an image of 10 bytes, a 4-byte field at 8 fails because only 2
  // bytes are left.
  bool Fits(uint64_t at, uint64_t width) const {
    return at <= image_.size() && width <= image_.size() - at;
  }
  std::span<uint8_t> image_;
};

// Reads the fixed header at `at`, then the three arrays that its 16-bit offsets lead to. Each
// array is checked as a whole before its first element is read, so a chain comes back complete or
// not at all. An offset of 0 leaves the vector empty even if the header counts cells or programs;
// code that walks a chain must therefore go by the vector's size, not by the count.
std::optional<ProgramChain> ParseChain(ByteView image, uint64_t at) {
  if (!image.Contains(at, ProgramChain::kHeaderSize)) return std::nullopt;
  ProgramChain chain{.program_count = image.U8(at + ProgramChain::kProgramCountAt),
                     .cell_count = image.U8(at + ProgramChain::kCellCountAt),
                     .next = image.Be16(at + ProgramChain::kNextAt),
                     .previous = image.Be16(at + ProgramChain::kPreviousAt),
                     .go_up = image.Be16(at + ProgramChain::kGoUpAt),
                     .command_table_offset = image.Be16(at + ProgramChain::kCommandTableAt),
                     .program_map_offset = image.Be16(at + ProgramChain::kProgramMapAt),
                     .cell_playback_offset = image.Be16(at + ProgramChain::kCellPlaybackAt),
                     .cell_position_offset = image.Be16(at + ProgramChain::kCellPositionAt)};
  if (const uint64_t map = chain.program_map_offset) {
    if (!image.Contains(at + map, chain.program_count)) return std::nullopt;
    for (uint32_t i = 0; i < chain.program_count; ++i) {
      chain.program_map.push_back(image.U8(at + map + i));
    }
  }
  if (const uint64_t positions = chain.cell_position_offset) {
    if (!image.Contains(at + positions, uint64_t{chain.cell_count} * CellPosition::kSize)) {
      return std::nullopt;
    }
    for (uint64_t p = at + positions, i = 0; i < chain.cell_count; ++i, p += CellPosition::kSize) {
      chain.positions.push_back(
          {.vob_id = image.Be16(p), .cell_id = image.U8(p + kCellIdInPosition)});
    }
  }
  if (const uint64_t playback = chain.cell_playback_offset) {
    if (!image.Contains(at + playback, uint64_t{chain.cell_count} * CellPlayback::kSize)) {
      return std::nullopt;
    }
    for (uint64_t p = at + playback, i = 0; i < chain.cell_count; ++i, p += CellPlayback::kSize) {
      // A record is four category bytes followed by five big-endian words at 4, 8, 12, 16 and 20,
      // which fills the 24 bytes. The third cell thus starts 48 bytes into the array.
      CellPlayback cell{.playback_time = image.Be32(p + 4),
                        .first_vobu_start = image.Be32(p + 8),
                        .first_ilvu_end = image.Be32(p + 12),
                        .last_vobu_start = image.Be32(p + 16),
                        .last_vobu_end = image.Be32(p + 20)};
      for (uint32_t b = 0; b < cell.category.size(); ++b) cell.category[b] = image.U8(p + b);
      chain.playback.push_back(cell);
    }
  }
  return chain;
}

// Counterpart of ParseChain. The loops run over the vectors, not over program_count and
// cell_count, so whoever changes a vector's length must change the count as well. The arrays have
// no limit of their own here: there must be room behind them in the image, as Writer stops only at
// the image's end.
void WriteChain(Writer& out, uint64_t at, const ProgramChain& chain) {
  out.U8(at + ProgramChain::kProgramCountAt, chain.program_count);
  out.U8(at + ProgramChain::kCellCountAt, chain.cell_count);
  out.Be16(at + ProgramChain::kNextAt, chain.next);
  out.Be16(at + ProgramChain::kPreviousAt, chain.previous);
  out.Be16(at + ProgramChain::kGoUpAt, chain.go_up);
  out.Be16(at + ProgramChain::kCommandTableAt, chain.command_table_offset);
  out.Be16(at + ProgramChain::kProgramMapAt, chain.program_map_offset);
  out.Be16(at + ProgramChain::kCellPlaybackAt, chain.cell_playback_offset);
  out.Be16(at + ProgramChain::kCellPositionAt, chain.cell_position_offset);
  if (const uint64_t map = chain.program_map_offset) {
    for (size_t i = 0; i < chain.program_map.size(); ++i)
      out.U8(at + map + i, chain.program_map[i]);
  }
  if (const uint64_t positions = chain.cell_position_offset) {
    uint64_t p = at + positions;
    for (const CellPosition& cell : chain.positions) {
      out.Be16(p, cell.vob_id);
      // CellPosition does not keep byte 2, so all four bytes of the record are set here, this one
      // to 0.
      out.U8(p + 2, 0);
      out.U8(p + kCellIdInPosition, cell.cell_id);
      p += CellPosition::kSize;
    }
  }
  if (const uint64_t playback = chain.cell_playback_offset) {
    uint64_t p = at + playback;
    for (const CellPlayback& cell : chain.playback) {
      for (uint32_t b = 0; b < cell.category.size(); ++b) out.U8(p + b, cell.category[b]);
      out.Be32(p + 4, cell.playback_time);
      out.Be32(p + 8, cell.first_vobu_start);
      out.Be32(p + 12, cell.first_ilvu_end);
      out.Be32(p + 16, cell.last_vobu_start);
      out.Be32(p + 20, cell.last_vobu_end);
      p += CellPlayback::kSize;
    }
  }
}

// Finds the offset field of a search pointer, in chain tables and in the menu unit table alike.
// Pointer 2 has it at 8 + 2 * 8 + 4 = 28 from the table's start; the four bytes before it are
// neither read nor written.
uint64_t PointerOffsetAt(uint64_t table, uint64_t index) {
  return table + ProgramChainTable::kHeaderSize + index * ProgramChainTable::kPointerSize +
         ProgramChainTable::kOffsetInPointer;
}

// No real file holds overlapping PGCs: what all of them hold is bounded by the image, which keeps
// pointers that repeat one PGC from multiplying it.
uint64_t ChainBytes(const ProgramChain& chain) {
  // Uses the vectors' sizes, so an array that the PGC lacks costs nothing. With 5 programs and 6
  // cells in both cell arrays, the sum is 236 + 5 + 6 * 4 + 6 * 24 = 409.
  return ProgramChain::kHeaderSize + chain.program_map.size() +
         chain.positions.size() * CellPosition::kSize + chain.playback.size() * CellPlayback::kSize;
}

// Serves the title chains, where `at` is the start of the table, and each menu language unit,
// where it is the start of the unit. The budget is the caller's and stays reduced after the call,
// so that all these tables draw on the same amount.
std::optional<ProgramChainTable> ParseChainTable(ByteView image, uint64_t at, uint64_t& budget) {
  if (!image.Contains(at, ProgramChainTable::kHeaderSize)) return std::nullopt;
  ProgramChainTable table{.count = image.Be16(at + kTableCountAt),
                          .last_byte = image.Be32(at + kTableLastByteAt)};
  if (!image.Contains(at + ProgramChainTable::kHeaderSize,
                      uint64_t{table.count} * ProgramChainTable::kPointerSize)) {
    return std::nullopt;
  }
  for (uint32_t i = 0; i < table.count; ++i) {
    // An offset and its chain are added in the same round, which keeps index i of both vectors on
    // the same PGC. WriteChainOffsetsAndChains relies on this pairing.
    table.offsets.push_back(image.Be32(PointerOffsetAt(at, i)));
    std::optional<ProgramChain> chain = ParseChain(image, at + table.offsets.back());
    // The comparison must precede the subtraction, which would otherwise wrap to a huge budget.
    // From 100000 bytes, a PGC of 409 bytes can be taken 244 times; the next one fails the table.
    // The chain is built before its cost is known, but its 8-bit counts limit it to 236 + 255 +
    // 255 * 28 = 7631 bytes.
    if (!chain || ChainBytes(*chain) > budget) return std::nullopt;
    budget -= ChainBytes(*chain);
    table.chains.push_back(std::move(*chain));
  }
  return table;
}

// Writes each pointer and puts the PGC where that same offset leads, so the two cannot disagree.
// The count and last byte in the table's header are left to the caller.
void WriteChainOffsetsAndChains(Writer& out, uint64_t at, const ProgramChainTable& table) {
  for (size_t i = 0; i < table.offsets.size() && i < table.chains.size(); ++i) {
    out.Be32(PointerOffsetAt(at, i), table.offsets[i]);
    WriteChain(out, at + table.offsets[i], table.chains[i]);
  }
}

// Two levels of offsets are resolved here: a pointer leads from the table to a language unit, and
// the unit is a chain table whose own offsets count from the unit. A unit at 16 with a PGC at 24
// puts that PGC 40 bytes into the table. The header and pointers have the layout of a chain table,
// hence its constants.
std::optional<MenuUnitTable> ParseMenuUnits(ByteView image, uint64_t at, uint64_t& budget) {
  if (!image.Contains(at, ProgramChainTable::kHeaderSize)) return std::nullopt;
  MenuUnitTable table{.count = image.Be16(at + kTableCountAt),
                      .last_byte = image.Be32(at + kTableLastByteAt)};
  if (!image.Contains(at + ProgramChainTable::kHeaderSize,
                      uint64_t{table.count} * ProgramChainTable::kPointerSize)) {
    return std::nullopt;
  }
  for (uint32_t i = 0; i < table.count; ++i) {
    MenuLanguageUnit unit{.offset = image.Be32(PointerOffsetAt(at, i))};
    std::optional<ProgramChainTable> chains = ParseChainTable(image, at + unit.offset, budget);
    if (!chains) return std::nullopt;
    unit.table = std::move(*chains);
    table.units.push_back(std::move(unit));
  }
  return table;
}

std::optional<VobuAddressMap> ParseVobuMap(ByteView image, uint64_t at) {
  if (!image.Contains(at, VobuAddressMap::kHeaderSize)) return std::nullopt;
  VobuAddressMap map{.last_byte = image.Be32(at)};
  const uint64_t count = VobuAddressMap::CountFor(map.last_byte);
  // This check has to come before the reserve: a last_byte of 0xFFFFFFFF announces 2^30 - 1
  // entries, which must fail here and not as a request for memory. It also keeps a map no larger
  // than the image, so no budget is needed.
  if (!image.Contains(at + VobuAddressMap::kHeaderSize, count * 4)) return std::nullopt;
  map.starts.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    map.starts.push_back(image.Be32(at + VobuAddressMap::kHeaderSize + 4 * i));
  }
  return map;
}

// Writes no more entries than both last_byte and the vector cover. After last_byte has been
// lowered, the surplus entries stay in the image as they were.
void WriteVobuMap(Writer& out, uint64_t at, const VobuAddressMap& map) {
  out.Be32(at, map.last_byte);
  const uint64_t count =
      std::min<uint64_t>(VobuAddressMap::CountFor(map.last_byte), map.starts.size());
  for (uint64_t i = 0; i < count; ++i) {
    out.Be32(at + VobuAddressMap::kHeaderSize + 4 * i, map.starts[i]);
  }
}

// Reads the offsets and the map behind each of them, both counted from the table's start. Several
// offsets may lead to the same map, so every map is charged to the budget, which by now holds only
// what the program chains have left.
std::optional<TimeMapTable> ParseTimeMaps(ByteView image, uint64_t at, uint64_t& budget) {
  if (!image.Contains(at, TimeMapTable::kHeaderSize)) return std::nullopt;
  TimeMapTable table{.count = image.Be16(at + kTableCountAt),
                     .last_byte = image.Be32(at + kTableLastByteAt)};
  if (!image.Contains(at + TimeMapTable::kHeaderSize, uint64_t{table.count} * 4)) {
    return std::nullopt;
  }
  for (uint32_t i = 0; i < table.count; ++i) {
    const uint32_t offset = image.Be32(at + TimeMapTable::kHeaderSize + 4 * i);
    const uint64_t map_at = at + offset;
    if (!image.Contains(map_at, TimeMap::kHeaderSize)) return std::nullopt;
    const uint16_t entries = image.Be16(map_at + kTimeEntryCountAt);
    const uint64_t bytes = TimeMap::kHeaderSize + uint64_t{entries} * 4;
    // The cost is known from the entry count alone, so it is tested before anything is copied. A
    // map of 100 entries costs 4 + 100 * 4 = 404 bytes.
    if (!image.Contains(map_at, bytes) || bytes > budget) return std::nullopt;
    budget -= bytes;
    TimeMap map{.time_unit = image.U8(map_at + kTimeUnitAt)};
    for (uint32_t e = 0; e < entries; ++e) {
      map.entries.push_back(image.Be32(map_at + TimeMap::kHeaderSize + 4 * e));
    }
    table.offsets.push_back(offset);
    table.maps.push_back(std::move(map));
  }
  return table;
}

void WriteTimeMaps(Writer& out, uint64_t at, const TimeMapTable& table) {
  out.Be16(at + kTableCountAt, table.count);
  out.Be32(at + kTableLastByteAt, table.last_byte);
  for (size_t i = 0; i < table.offsets.size() && i < table.maps.size(); ++i) {
    out.Be32(at + TimeMapTable::kHeaderSize + 4 * i, table.offsets[i]);
    const uint64_t map_at = at + table.offsets[i];
    const TimeMap& map = table.maps[i];
    out.U8(map_at + kTimeUnitAt, map.time_unit);
    // The count is taken from the vector, so it always matches the entries that follow. The field
    // has 16 bits: a map must not grow beyond 65535 entries.
    out.Be16(map_at + kTimeEntryCountAt, static_cast<uint16_t>(map.entries.size()));
    for (size_t e = 0; e < map.entries.size(); ++e) {
      out.Be32(map_at + TimeMap::kHeaderSize + 4 * e, map.entries[e]);
    }
  }
}

// Lays the pieces one after another behind the header, in vector order. Byte 3 of a piece is not
// written and keeps its value in the image.
void WriteCells(Writer& out, uint64_t at, const CellAddressTable& table) {
  out.Be16(at + kTableCountAt, table.vob_count);
  out.Be32(at + kTableLastByteAt, table.last_byte);
  uint64_t offset = CellAddressTable::kHeaderSize;
  for (const CellAddressTable::Piece& piece : table.pieces) {
    // last_byte is the offset of the table's last byte, not its size. With a header of 8 bytes and
    // pieces of 12, a last_byte of 31 covers the pieces at 8 and 20, and a third one at 32 is left
    // out.
    if (offset >= table.last_byte) break;
    out.Be16(at + offset, piece.vob_id);
    out.U8(at + offset + kCellIdInPiece, piece.cell_id);
    out.Be32(at + offset + kPieceFirstAt, piece.first_sector);
    out.Be32(at + offset + kPieceLastAt, piece.last_sector);
    offset += CellAddressTable::kEntrySize;
  }
}

}  // namespace

uint64_t VobuAddressMap::CountFor(uint32_t last_byte) {
  // last_byte + 1 is the size with the 4-byte header, so one word is taken off: 43 gives 44 / 4 =
  // 11 words and 10 entries. Values below 7 give none, and the widening keeps 0xFFFFFFFF + 1 from
  // becoming 0.
  const uint64_t words = (uint64_t{last_byte} + 1) / 4;
  return words > 1 ? words - 1 : 0;
}

// Takes the sector numbers first, as they decide which tables are looked at. For the chapter table
// only the sector number is kept; its content is not parsed.
std::optional<VtsiTables> VtsiTables::Parse(ByteView image) {
  const std::optional<VtsiMat> mat = VtsiMat::Parse(image);
  if (!mat) return std::nullopt;
  VtsiTables tables{.last_ifo_sector = mat->last_ifo_sector,
                    .last_sector = mat->last_sector,
                    .menu_vobs_sector = mat->menu_vobs_sector,
                    .title_vobs_sector = mat->title_vobs_sector};
  for (size_t t = 0; t < kTableCount; ++t) tables.table_sectors[t] = image.Be32(kTableFieldsAt[t]);
  const auto at = [&](Table table) { return TableAt(tables.table_sectors[table]); };
  const auto present = [&](Table table) { return tables.table_sectors[table] != 0; };

  // Shared by title chains, menu units and time maps, in this order. Whatever the pointers repeat,
  // the chains and maps copied from them add up to no more bytes than the image has.
  uint64_t budget = image.size();
  bool ok = true;
  // A failure only clears `ok`, which nothing sets again. The remaining tables are still parsed,
  // and the result is dropped at the end.
  const auto take = [&ok](auto parsed, auto& into) {
    if (parsed)
      into = std::move(*parsed);
    else
      ok = false;
  };
  if (present(kTitleChains)) {
    take(ParseChainTable(image, at(kTitleChains), budget), tables.title_chains);
  }
  if (present(kMenuUnits)) {
    take(ParseMenuUnits(image, at(kMenuUnits), budget), tables.menu_units);
  }
  if (present(kMenuCells))
    take(CellAddressTable::Parse(image.Sub(at(kMenuCells))), tables.menu_cells);
  if (present(kMenuVobus)) take(ParseVobuMap(image, at(kMenuVobus)), tables.menu_vobus);
  if (present(kTitleCells)) {
    take(CellAddressTable::Parse(image.Sub(at(kTitleCells))), tables.title_cells);
  }
  if (present(kTitleVobus)) take(ParseVobuMap(image, at(kTitleVobus)), tables.title_vobus);
  if (present(kTimeMaps)) take(ParseTimeMaps(image, at(kTimeMaps), budget), tables.time_maps);
  if (!ok) return std::nullopt;
  return tables;
}

// Expects the image that was parsed, or a copy, because bytes without a field here are left alone.
// Tables go to the sectors that table_sectors holds now: with a changed number, the fields land in
// the new place without the bytes around them.
void VtsiTables::Serialize(std::span<uint8_t> image) const {
  Writer out(image);
  out.Be32(VtsiMat::kLastSectorAt, last_sector);
  out.Be32(VtsiMat::kLastIfoSectorAt, last_ifo_sector);
  out.Be32(VtsiMat::kMenuVobsSectorAt, menu_vobs_sector);
  out.Be32(VtsiMat::kTitleVobsSectorAt, title_vobs_sector);
  for (size_t t = 0; t < kTableCount; ++t) out.Be32(kTableFieldsAt[t], table_sectors[t]);
  const auto at = [&](Table table) { return TableAt(table_sectors[table]); };
  const auto present = [&](Table table) { return table_sectors[table] != 0; };

  if (present(kTitleChains)) {
    out.Be16(at(kTitleChains) + kTableCountAt, title_chains.count);
    out.Be32(at(kTitleChains) + kTableLastByteAt, title_chains.last_byte);
    WriteChainOffsetsAndChains(out, at(kTitleChains), title_chains);
  }
  if (present(kMenuUnits)) {
    const uint64_t table = at(kMenuUnits);
    out.Be16(table + kTableCountAt, menu_units.count);
    out.Be32(table + kTableLastByteAt, menu_units.last_byte);
    for (size_t i = 0; i < menu_units.units.size(); ++i) {
      const MenuLanguageUnit& unit = menu_units.units[i];
      out.Be32(PointerOffsetAt(table, i), unit.offset);
      out.Be16(table + unit.offset + kTableCountAt, unit.table.count);
      WriteChainOffsetsAndChains(out, table + unit.offset, unit.table);
    }
  }
  if (present(kMenuCells)) WriteCells(out, at(kMenuCells), menu_cells);
  if (present(kMenuVobus)) WriteVobuMap(out, at(kMenuVobus), menu_vobus);
  if (present(kTitleCells)) WriteCells(out, at(kTitleCells), title_cells);
  if (present(kTitleVobus)) WriteVobuMap(out, at(kTitleVobus), title_vobus);
  if (present(kTimeMaps)) WriteTimeMaps(out, at(kTimeMaps), time_maps);
}

}  // namespace vorx::dvd
