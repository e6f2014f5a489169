// Blocks that wait in memory for their place on the disc.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vorx::burn_at_once {

inline constexpr uint32_t kBlockSize = 2048;
inline constexpr uint32_t kEccBlock = 16;  // blocks a DVD records together

constexpr uint64_t RoundUpToEccBlock(uint64_t blocks) {
  return (blocks + kEccBlock - 1) / kEccBlock * kEccBlock;
}
constexpr uint64_t BlocksFor(uint64_t bytes) { return (bytes + kBlockSize - 1) / kBlockSize; }

// A zero-filled buffer of whole blocks.
class MemoryBuffer {
 public:
  // The capacity is rounded up to whole blocks.
  explicit MemoryBuffer(uint64_t capacity) : data_(BlocksFor(capacity) * kBlockSize, uint8_t{0}) {}

  // False, copying nothing, when the bytes do not fit.
  bool Append(const void* bytes, uint64_t length) {
    if (length > data_.size() - used_) return false;
    std::memcpy(data_.data() + used_, bytes, length);
    used_ += length;
    return true;
  }
  void Clear() {
    std::ranges::fill(data_, uint8_t{0});
    used_ = 0;
  }
  uint64_t GetBlockCount() const { return BlocksFor(used_); }
  uint64_t GetCapacityBlocks() const { return data_.size() / kBlockSize; }
  const uint8_t* GetData() const { return data_.data(); }
  bool IsEmpty() const { return used_ == 0; }

 private:
  std::vector<uint8_t> data_;
  uint64_t used_ = 0;
};

// One ECC block that is still being filled, and where it goes.
class SectorCache : public MemoryBuffer {
 public:
  SectorCache() : MemoryBuffer(uint64_t{kEccBlock} * kBlockSize) {}

  int64_t GetAddress() const { return address_; }
  void SetAddress(int64_t address) { address_ = address; }

 private:
  int64_t address_ = 0;
};

}  // namespace vorx::burn_at_once
