#include "formats/mmc/toc.h"

#include <algorithm>

namespace vorx::mmc {
namespace {

constexpr size_t kHeaderSize = 4;
constexpr size_t kFirst = 2;
constexpr size_t kLast = 3;
constexpr size_t kEntrySize = 8;
constexpr size_t kQEntrySize = 11;

uint8_t AdrControl(uint8_t adr, uint8_t control) {
  return static_cast<uint8_t>(adr << 4 | (control & 0x0F));
}

// Calls `read` with each whole entry behind the header.
template <typename Read>
bool ForEachEntry(ByteView answer, size_t entry_size, Read read) {
  answer = WithinLength16(answer);
  if (answer.size() < kHeaderSize) return false;
  for (size_t at = kHeaderSize; answer.Contains(at, entry_size); at += entry_size) {
    read(answer.Sub(at, entry_size));
  }
  return true;
}

Bytes Header(uint8_t first, uint8_t last, size_t entries, size_t entry_size) {
  Bytes answer(kHeaderSize + entries * entry_size);
  answer[kFirst] = first;
  answer[kLast] = last;
  return answer;
}

}  // namespace

std::optional<Toc> Toc::Parse(ByteView answer) {
  Toc toc{.first = answer.U8(kFirst), .last = answer.U8(kLast)};
  const bool whole = ForEachEntry(answer, kEntrySize, [&](ByteView entry) {
    toc.entries.push_back({.adr = BitsOf(entry.U8(1), 7, 4),
                           .control = BitsOf(entry.U8(1), 3, 0),
                           .track = entry.U8(2),
                           .address = entry.Be32(4)});
  });
  return whole ? std::optional(std::move(toc)) : std::nullopt;
}

Bytes Toc::Write() const {
  Bytes answer = Header(first, last, entries.size(), kEntrySize);
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* entry = &answer[kHeaderSize + i * kEntrySize];
    entry[1] = AdrControl(entries[i].adr, entries[i].control);
    entry[2] = entries[i].track;
    WriteBigEndian32(entry + 4, entries[i].address);
  }
  return WithLength16(std::move(answer));
}

std::optional<FullToc> FullToc::Parse(ByteView answer) {
  FullToc toc{.first = answer.U8(kFirst), .last = answer.U8(kLast)};
  const bool whole = ForEachEntry(answer, kQEntrySize, [&](ByteView entry) {
    toc.entries.push_back({.session = entry.U8(0),
                           .adr = BitsOf(entry.U8(1), 7, 4),
                           .control = BitsOf(entry.U8(1), 3, 0),
                           .track = entry.U8(2),
                           .point = entry.U8(3),
                           .time = ReadMsf(entry.Sub(4)),
                           .zero = entry.U8(7),
                           .point_time = ReadMsf(entry.Sub(8))});
  });
  return whole ? std::optional(std::move(toc)) : std::nullopt;
}

Bytes FullToc::Write() const {
  Bytes answer = Header(first, last, entries.size(), kQEntrySize);
  for (size_t i = 0; i < entries.size(); ++i) {
    const QEntry& from = entries[i];
    uint8_t* entry = &answer[kHeaderSize + i * kQEntrySize];
    entry[0] = from.session;
    entry[1] = AdrControl(from.adr, from.control);
    entry[2] = from.track;
    entry[3] = from.point;
    WriteMsf(entry + 4, from.time);
    entry[7] = from.zero;
    WriteMsf(entry + 8, from.point_time);
  }
  return WithLength16(std::move(answer));
}

std::optional<CdTextAnswer> CdTextAnswer::Parse(ByteView answer) {
  CdTextAnswer text;
  const bool whole = ForEachEntry(answer, kCdTextPackSize, [&](ByteView pack) {
    std::ranges::copy(pack, text.packs.emplace_back().begin());
  });
  return whole ? std::optional(std::move(text)) : std::nullopt;
}

Bytes CdTextAnswer::Write() const {
  Bytes answer = Header(0, 0, packs.size(), kCdTextPackSize);
  for (size_t i = 0; i < packs.size(); ++i) {
    std::ranges::copy(packs[i], &answer[kHeaderSize + i * kCdTextPackSize]);
  }
  return WithLength16(std::move(answer));
}

}  // namespace vorx::mmc
