#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vorx {

// The table with which a video recorder "rewrites" the start of a DVD+R: entry i tells where the
// 16 blocks from 16 * i on were last recorded.
class RsatTable {
 public:
  static constexpr size_t kSize = 6144;
  static constexpr uint32_t kEntryCount = 992;
  static constexpr uint32_t kGroupBlocks = 16;

  // A table without entries.
  RsatTable(uint16_t recording_number, uint32_t previous_table_block);
  // None unless the bytes begin with a valid table.
  static std::optional<RsatTable> Parse(std::span<const uint8_t> bytes);

  std::span<const uint8_t> bytes() const { return bytes_; }
  uint16_t GetRecordingNumber() const;
  uint32_t GetPreviousTableBlock() const;

  // An index from kEntryCount on has no entry, and none can be set.
  std::optional<uint32_t> GetEntry(uint32_t index) const;
  void SetEntry(uint32_t index, uint32_t physical_block);
  void ClearEntry(uint32_t index);

 private:
  RsatTable() = default;
  void StoreEntry(uint32_t index, uint32_t value);

  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace vorx
