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
  explicit BitReader(ByteView bytes) : bytes_(bytes) {}

  // The next `count` bits (at most 32; 0 reads 0). 0 once failed.
  uint32_t Read(uint32_t count);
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
