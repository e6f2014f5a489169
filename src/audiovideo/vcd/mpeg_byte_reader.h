// The start codes and bytes of an MPEG file, read ahead in large pieces.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx {

class PFile;

// At the end of the file, and after a read error, it delivers the end code again and again, so
// that a walk over the start codes always ends.
class MpegByteReader {
 public:
  static constexpr uint32_t kBufferSize = 81920;
  static constexpr uint32_t kMaxPeek = 1024;

  explicit MpegByteReader(PFile& file) : file_(file), buffer_(kBufferSize) {}

  void Rewind();
  // The last byte of the next start code. Its 00 00 01 began at StartCodePosition().
  uint8_t NextStartCode();
  uint64_t StartCodePosition() const { return start_code_position_; }
  uint64_t Position() const { return position_; }
  // Copies the next bytes; fewer at the end of the input.
  uint32_t Read(uint8_t* out, uint32_t count);
  // Up to `count` (at most kMaxPeek) of the next bytes, which stay to be read.
  ByteView Peek(uint32_t count);
  // Passes over the next bytes; false when the input ends first.
  bool Skip(uint64_t count);
  bool AtEnd() const { return ended_; }

 private:
  bool Refill();

  PFile& file_;
  std::vector<uint8_t> buffer_;
  uint32_t filled_ = 0;
  uint32_t next_ = 0;
  uint64_t position_ = 0;  // in the file, of buffer_[next_]
  uint64_t start_code_position_ = 0;
  bool ended_ = false;
};

}  // namespace vorx
