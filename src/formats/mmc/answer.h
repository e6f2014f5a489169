// What the answers of MMC share: a header whose first field counts the bytes behind it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/bytes/byte_view.h"
#include "foundation/bytes/endian.h"

namespace vorx::mmc {

using Bytes = std::vector<uint8_t>;

// Minutes, seconds and frames of a CD's time.
using Msf = std::array<uint8_t, 3>;

// The answer as far as its two-byte length and the bytes received both reach.
inline ByteView WithinLength16(ByteView answer) {
  return answer.Sub(0, uint64_t{answer.Be16(0)} + 2);
}
inline ByteView WithinLength32(ByteView answer) {
  return answer.Sub(0, uint64_t{answer.Be32(0)} + 4);
}

// Sets the two-byte length of a written answer.
inline Bytes WithLength16(Bytes answer) {
  WriteBigEndian16(answer.data(), static_cast<uint16_t>(answer.size() - 2));
  return answer;
}

inline Msf ReadMsf(ByteView field) { return {field.U8(0), field.U8(1), field.U8(2)}; }
inline void WriteMsf(uint8_t* field, const Msf& time) {
  field[0] = time[0];
  field[1] = time[1];
  field[2] = time[2];
}

// `bit` when `set`, else no bit: for flags written into a byte.
constexpr uint8_t If(bool set, uint8_t bit) { return set ? bit : 0; }

// The bits from `lowest` to `highest` of a byte.
constexpr uint8_t BitsOf(uint8_t byte, int highest, int lowest) {
  return static_cast<uint8_t>(byte >> lowest & ((2 << (highest - lowest)) - 1));
}

}  // namespace vorx::mmc
