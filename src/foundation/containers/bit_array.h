#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorx {

// A fixed number of bits, all clear at first. Bits past the end read as clear and cannot be set.
class CBitArray {
 public:
  explicit CBitArray(size_t bit_count) : bytes_((bit_count + 7) / 8), bit_count_(bit_count) {}

  bool SetBit(size_t index, bool value);
  bool TestBit(size_t index) const { return index < bit_count_ && bytes_[index / 8] & Mask(index); }

  // Moves `position` to the first set bit at or after it, or else past the end.
  bool FindNextSet(size_t& position) const;

 private:
  static uint8_t Mask(size_t index) { return 1 << index % 8; }

  std::vector<uint8_t> bytes_;
  size_t bit_count_;
};

}  // namespace vorx
