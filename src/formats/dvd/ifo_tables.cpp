#include "formats/dvd/ifo_tables.h"

#include <algorithm>

namespace vorx::dvd {
namespace {

constexpr std::string_view kVmgIdentifier = "DVDVIDEO-VMG";
constexpr std::string_view kVtsIdentifier = "DVDVIDEO-VTS";

std::string TextUpToZero(std::string_view field) {
  return std::string(field.substr(0, std::min(field.size(), field.find('\0'))));
}

}  // namespace

bool HasIdentifier(ByteView file, IfoKind kind) {
  const std::string_view identifier =
      kind == IfoKind::VideoManager ? kVmgIdentifier : kVtsIdentifier;
  return file.Text(0, identifier.size()) == identifier;
}

std::optional<VmgiMat> VmgiMat::Parse(ByteView file) {
  if (!HasIdentifier(file, IfoKind::VideoManager) || !file.Contains(0, kSize)) return std::nullopt;
  return VmgiMat{.last_sector = file.Be32(kLastSectorAt),
                 .last_ifo_sector = file.Be32(kLastIfoSectorAt),
                 .title_set_count = file.Be16(kTitleSetCountAt),
                 .provider = TextUpToZero(file.Text(kProviderAt, kProviderSize)),
                 .menu_vobs_sector = file.Be32(kMenuVobsSectorAt),
                 .title_search_table_sector = file.Be32(kTitleSearchTableAt),
                 .menu_cell_table_sector = file.Be32(kMenuCellTableAt)};
}

std::optional<VtsiMat> VtsiMat::Parse(ByteView file) {
  if (!HasIdentifier(file, IfoKind::TitleSet) || !file.Contains(0, kSize)) return std::nullopt;
  return VtsiMat{.last_sector = file.Be32(kLastSectorAt),
                 .last_ifo_sector = file.Be32(kLastIfoSectorAt),
                 .menu_vobs_sector = file.Be32(kMenuVobsSectorAt),
                 .title_vobs_sector = file.Be32(kTitleVobsSectorAt),
                 .chapter_table_sector = file.Be32(kChapterTableAt),
                 .title_chain_table_sector = file.Be32(kTitleChainTableAt),
                 .menu_chain_table_sector = file.Be32(kMenuChainTableAt),
                 .time_map_table_sector = file.Be32(kTimeMapTableAt),
                 .menu_cell_table_sector = file.Be32(kMenuCellTableAt),
                 .menu_vobu_map_sector = file.Be32(kMenuVobuMapAt),
                 .title_cell_table_sector = file.Be32(kTitleCellTableAt),
                 .title_vobu_map_sector = file.Be32(kTitleVobuMapAt)};
}

std::optional<TitleSearchTable> TitleSearchTable::Parse(ByteView table) {
  constexpr uint32_t kTitleSetAt = 6;
  constexpr uint32_t kTitleInSetAt = 7;
  constexpr uint32_t kSectorAt = 8;
  if (!table.Contains(0, kHeaderSize)) return std::nullopt;
  const uint16_t count = table.Be16(0);
  if (!table.Contains(kHeaderSize, uint64_t{count} * kEntrySize)) return std::nullopt;
  TitleSearchTable parsed;
  parsed.titles.reserve(count);
  for (uint64_t at = kHeaderSize; parsed.titles.size() < count; at += kEntrySize) {
    parsed.titles.push_back({.title_set = table.U8(at + kTitleSetAt),
                             .title_in_set = table.U8(at + kTitleInSetAt),
                             .title_set_sector = table.Be32(at + kSectorAt),
                             .sector_field_at = at + kSectorAt});
  }
  return parsed;
}

std::optional<CellAddressTable> CellAddressTable::Parse(ByteView table) {
  constexpr uint32_t kCellIdAt = 2;
  constexpr uint32_t kFirstSectorAt = 4;
  constexpr uint32_t kLastSectorAt = 8;
  if (!table.Contains(0, kHeaderSize)) return std::nullopt;
  CellAddressTable parsed{.vob_count = table.Be16(0), .last_byte = table.Be32(4)};
  // Entries follow while they begin below the end address; each must lie whole inside the table.
  const uint64_t end = parsed.last_byte;
  const uint64_t entries =
      end > kHeaderSize ? (end - kHeaderSize + kEntrySize - 1) / kEntrySize : 0;
  if (!table.Contains(kHeaderSize, entries * kEntrySize)) return std::nullopt;
  parsed.pieces.reserve(entries);
  for (uint64_t at = kHeaderSize; at < end; at += kEntrySize) {
    parsed.pieces.push_back({.vob_id = table.Be16(at),
                             .cell_id = table.U8(at + kCellIdAt),
                             .first_sector = table.Be32(at + kFirstSectorAt),
                             .last_sector = table.Be32(at + kLastSectorAt)});
  }
  return parsed;
}

uint64_t CellAddressTable::Extent() const {
  uint32_t last = 0;
  for (const Piece& piece : pieces) last = std::max(last, piece.last_sector);
  return last == 0 ? 0 : uint64_t{last} + 1;
}

}  // namespace vorx::dvd
