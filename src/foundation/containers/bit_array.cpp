/*
 * Sets bits and finds set ones in a packed byte array, lowest bit of each byte first.
 */
#include "foundation/containers/bit_array.h"

#include <bit>

namespace vorx {

bool CBitArray::SetBit(size_t index, bool value) {
  if (index >= bit_count_) return false;
  uint8_t& byte = bytes_[index / 8];
  byte = value ? byte | Mask(index) : byte & ~Mask(index);
  return true;
}

bool CBitArray::FindNextSet(size_t& position) const {
  // A byte without a match is left for the next byte boundary: position 3 moves to 8.
  for (; position < bit_count_; position += 8 - position % 8) {
    if (const unsigned rest = bytes_[position / 8] >> position % 8) {
      position += std::countr_zero(rest);
      return true;
    }
  }
  return false;
}

}  // namespace vorx
