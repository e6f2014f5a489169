// Reading fields of bits, most significant first, from untrusted bytes.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/bytes/byte_view.h"

namespace vorx::mpeg {

// A cursor over a ByteView. A read that would pass the end reads nothing and leaves the reader
// failed, so that a header cut short parses as no header.
class BitReader {
 public:
  static constexpr uint32_t kMaxBitsPerRead = 32;

  explicit BitReader(ByteView bytes) : bytes_(bytes) {}

  // The next `count` bits (at most 32; 0 reads 0). 0 once failed. Inline: headers are read a
  // few bits at a time, sector after sector.
  uint32_t Read(uint32_t count) {
    if (failed_ || count > kMaxBitsPerRead || bit_ + count > uint64_t{bytes_.size()} * 8) {
      failed_ = true;
      return 0;
    }
    if (count == 0) return 0;
    // The bytes that hold the field, at most five, gathered most significant first.
    const uint8_t* const bytes = bytes_.data() + bit_ / 8;
    const auto skipped = static_cast<uint32_t>(bit_ % 8);
    const uint32_t byte_count = (skipped + count + 7) / 8;
    uint64_t window = 0;
    for (uint32_t i = 0; i < byte_count; ++i) window = window << 8 | bytes[i];
    bit_ += count;
    const uint64_t field = window >> (byte_count * 8 - skipped - count);
    return static_cast<uint32_t>(field & ((uint64_t{1} << count) - 1));
  }
  void Skip(uint32_t count);
  bool failed() const { return failed_; }
  // Whole bytes read or begun.
  uint64_t BytePosition() const { return (bit_ + 7) / 8; }

 private:
  ByteView bytes_;
  uint64_t bit_ = 0;
  bool failed_ = false;
};

}  // namespace vorx::mpeg
