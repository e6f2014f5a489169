// Fixed-width fields of on-disc structures and drive commands. The caller guarantees the room;
// bytes that come from outside are read through ByteView instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorx {

// A kBytes below the size of T leaves the upper bytes zero: 01 02 03 read as three bytes into a
// uint32_t gives 0x010203. A kBytes above it would shift the leading bytes out.
template <typename T, size_t kBytes = sizeof(T)>
constexpr T ReadBigEndian(const uint8_t* field) {
  T value = 0;
  // The shift of a narrow T is done in int, so the cast brings the result back to T.
  for (size_t i = 0; i < kBytes; ++i) value = static_cast<T>(value << 8 | field[i]);
  return value;
}

template <typename T, size_t kBytes = sizeof(T)>
constexpr T ReadLittleEndian(const uint8_t* field) {
  T value = 0;
  // The last byte is the most significant, so it goes in first: 34 12 gives 0x12, then 0x1234. The
  // test comes before the decrement, so the body sees the unsigned index reach 0 but never wrap.
  for (size_t i = kBytes; i-- > 0;) value = static_cast<T>(value << 8 | field[i]);
  return value;
}

// Stores the low kBytes bytes of the value and drops the rest without notice, so the caller keeps
// the value in range: three bytes of 0x01020304 become 02 03 04.
template <size_t kBytes>
constexpr void WriteBigEndian(uint8_t* field, uint64_t value) {
  for (size_t i = kBytes; i-- > 0; value >>= 8) field[i] = static_cast<uint8_t>(value);
}

template <size_t kBytes>
constexpr void WriteLittleEndian(uint8_t* field, uint64_t value) {
  for (size_t i = 0; i < kBytes; ++i, value >>= 8) field[i] = static_cast<uint8_t>(value);
}

constexpr uint16_t ReadBigEndian16(const uint8_t* f) { return ReadBigEndian<uint16_t>(f); }
constexpr uint32_t ReadBigEndian24(const uint8_t* f) { return ReadBigEndian<uint32_t, 3>(f); }
constexpr uint32_t ReadBigEndian32(const uint8_t* f) { return ReadBigEndian<uint32_t>(f); }
constexpr uint64_t ReadBigEndian64(const uint8_t* f) { return ReadBigEndian<uint64_t>(f); }
constexpr void WriteBigEndian16(uint8_t* f, uint16_t value) { WriteBigEndian<2>(f, value); }
constexpr void WriteBigEndian24(uint8_t* f, uint32_t value) { WriteBigEndian<3>(f, value); }
constexpr void WriteBigEndian32(uint8_t* f, uint32_t value) { WriteBigEndian<4>(f, value); }
constexpr void WriteBigEndian64(uint8_t* f, uint64_t value) { WriteBigEndian<8>(f, value); }

constexpr uint16_t ReadLittleEndian16(const uint8_t* f) { return ReadLittleEndian<uint16_t>(f); }
constexpr uint32_t ReadLittleEndian32(const uint8_t* f) { return ReadLittleEndian<uint32_t>(f); }
constexpr uint64_t ReadLittleEndian64(const uint8_t* f) { return ReadLittleEndian<uint64_t>(f); }
constexpr void WriteLittleEndian16(uint8_t* f, uint16_t value) { WriteLittleEndian<2>(f, value); }
constexpr void WriteLittleEndian32(uint8_t* f, uint32_t value) { WriteLittleEndian<4>(f, value); }
constexpr void WriteLittleEndian64(uint8_t* f, uint64_t value) { WriteLittleEndian<8>(f, value); }

}  // namespace vorx
