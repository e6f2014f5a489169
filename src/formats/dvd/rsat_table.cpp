#include "formats/dvd/rsat_table.h"

#include <algorithm>

#include "foundation/bytes/endian.h"

namespace vorx {
namespace {

constexpr size_t kRecordingNumberAt = 6;
constexpr size_t kVersionAt = 8;
constexpr size_t kPreviousTableAt = 9;
constexpr size_t kHeaderSizeAt = 16;
constexpr size_t kEntryAreaSizeAt = 18;

constexpr std::array<uint8_t, 4> kMagic = {'R', 'S', 'A', 'T'};
constexpr uint8_t kVersion = 1;
constexpr uint16_t kHeaderSize = 2048;
constexpr uint16_t kEntrySize = 4;
constexpr uint16_t kEntryAreaSize = RsatTable::kEntryCount * kEntrySize;

constexpr uint32_t kMapped = 0x80000000;
constexpr uint32_t kBlockMask = 0x00FFFFFF;

}  // namespace

RsatTable::RsatTable(uint16_t recording_number, uint32_t previous_table_block) {
  std::ranges::copy(kMagic, bytes_.begin());
  WriteBigEndian16(&bytes_[kRecordingNumberAt], recording_number);
  bytes_[kVersionAt] = kVersion;
  WriteBigEndian24(&bytes_[kPreviousTableAt], previous_table_block);
  WriteBigEndian16(&bytes_[kHeaderSizeAt], kHeaderSize);
  WriteBigEndian16(&bytes_[kEntryAreaSizeAt], kEntryAreaSize);
}

std::optional<RsatTable> RsatTable::Parse(std::span<const uint8_t> bytes) {
  const bool valid =
      bytes.size() >= kSize && std::ranges::equal(bytes.first(kMagic.size()), kMagic) &&
      bytes[kVersionAt] == kVersion && ReadBigEndian16(&bytes[kHeaderSizeAt]) == kHeaderSize &&
      ReadBigEndian16(&bytes[kEntryAreaSizeAt]) == kEntryAreaSize;
  if (!valid) return std::nullopt;
  RsatTable table;
  std::ranges::copy(bytes.first(kSize), table.bytes_.begin());
  return table;
}

uint16_t RsatTable::GetRecordingNumber() const {
  return ReadBigEndian16(&bytes_[kRecordingNumberAt]);
}

uint32_t RsatTable::GetPreviousTableBlock() const {
  return ReadBigEndian24(&bytes_[kPreviousTableAt]);
}

std::optional<uint32_t> RsatTable::GetEntry(uint32_t index) const {
  if (index >= kEntryCount) return std::nullopt;
  const uint32_t entry = ReadBigEndian32(&bytes_[kHeaderSize + index * kEntrySize]);
  return entry & kMapped ? std::optional(entry & kBlockMask) : std::nullopt;
}

void RsatTable::SetEntry(uint32_t index, uint32_t physical_block) {
  StoreEntry(index, kMapped | (physical_block & kBlockMask));
}

void RsatTable::ClearEntry(uint32_t index) { StoreEntry(index, 0); }

void RsatTable::StoreEntry(uint32_t index, uint32_t value) {
  if (index < kEntryCount) WriteBigEndian32(&bytes_[kHeaderSize + index * kEntrySize], value);
}

}  // namespace vorx
