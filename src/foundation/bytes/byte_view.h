// The way to read bytes that come from a disc, a drive or a file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/bytes/endian.h"

namespace vorx {

// A read-only window on untrusted bytes. No access leaves it: a field that does not lie wholly
// inside reads as 0 and a range is clipped. Ask Contains() where a short record is an error.
class ByteView {
 public:
  constexpr ByteView() = default;
  constexpr ByteView(const uint8_t* data, size_t size) : bytes_(data, size) {}
  template <std::convertible_to<std::span<const uint8_t>> Bytes>
  constexpr ByteView(const Bytes& bytes) : bytes_(bytes) {}

  constexpr const uint8_t* data() const { return bytes_.data(); }
  constexpr size_t size() const { return bytes_.size(); }
  constexpr bool empty() const { return bytes_.empty(); }
  constexpr auto begin() const { return bytes_.begin(); }
  constexpr auto end() const { return bytes_.end(); }

  constexpr bool Contains(uint64_t offset, uint64_t length) const {
    return offset <= size() && length <= size() - offset;
  }

  constexpr ByteView Sub(uint64_t offset, uint64_t length = UINT64_MAX) const {
    if (offset > size()) return {};
    return {data() + offset, static_cast<size_t>(std::min<uint64_t>(length, size() - offset))};
  }

  std::string_view Text(uint64_t offset, uint64_t length) const {
    const ByteView part = Sub(offset, length);
    return {reinterpret_cast<const char*>(part.data()), part.size()};
  }

  constexpr uint8_t U8(uint64_t at) const { return Contains(at, 1) ? data()[at] : 0; }
  constexpr uint16_t Le16(uint64_t at) const { return Field(at, 2, ReadLittleEndian16); }
  constexpr uint32_t Le32(uint64_t at) const { return Field(at, 4, ReadLittleEndian32); }
  constexpr uint64_t Le64(uint64_t at) const { return Field(at, 8, ReadLittleEndian64); }
  constexpr uint16_t Be16(uint64_t at) const { return Field(at, 2, ReadBigEndian16); }
  constexpr uint32_t Be24(uint64_t at) const { return Field(at, 3, ReadBigEndian24); }
  constexpr uint32_t Be32(uint64_t at) const { return Field(at, 4, ReadBigEndian32); }
  constexpr uint64_t Be64(uint64_t at) const { return Field(at, 8, ReadBigEndian64); }

 private:
  template <typename T>
  constexpr T Field(uint64_t at, size_t width, T (*read)(const uint8_t*)) const {
    return Contains(at, width) ? read(data() + at) : T{0};
  }

  std::span<const uint8_t> bytes_;
};

}  // namespace vorx
