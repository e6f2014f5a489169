#pragma once

#include <concepts>

#include "foundation/bytes/endian.h"

namespace vorx {

// A member of an on-disc structure that is stored most significant byte first. It needs no
// alignment, so the structure has no padding around it.
template <std::unsigned_integral T>
class BigEndian {
 public:
  constexpr BigEndian(T value = 0) { WriteBigEndian<sizeof(T)>(bytes_, value); }
  constexpr operator T() const { return ReadBigEndian<T>(bytes_); }

 private:
  uint8_t bytes_[sizeof(T)] = {};
};

// `count` bits of `value` from bit `shift` upwards; both count modulo 32.
constexpr uint32_t ExtractBits(uint32_t value, unsigned shift, unsigned count) {
  return value >> shift % 32 & ((uint32_t{1} << count % 32) - 1);
}

}  // namespace vorx
