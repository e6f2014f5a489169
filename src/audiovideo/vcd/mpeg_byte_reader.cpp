/*
 * Reads an MPEG file forward through one buffer and finds its start codes, the bytes 00 00 01
 * followed by a code byte. The bytes from next_ to filled_ are unread, and position_ is the file
 * offset of the first of them, so consuming bytes moves both next_ and position_. Refill()
 * overwrites the buffer and is called only when that is used up. A failed read is treated like the
 * end of the file.
 */
#include "audiovideo/vcd/mpeg_byte_reader.h"

#include <algorithm>
#include <cstring>

#include "formats/mpeg/program_stream.h"
#include "foundation/files/pfile.h"

namespace vorx {
namespace {

// The zero bytes at the end of `bytes`, counting on into `carried` zeros before them; at most 2.
uint32_t TrailingZeros(const uint8_t* bytes, uint32_t size, uint32_t carried) {
  uint32_t zeros = 0;
  while (zeros < 2 && zeros < size && bytes[size - 1 - zeros] == 0) ++zeros;
  // A piece of nothing but zeros, or of no bytes, adds the carried ones: one zero after one
  // carried gives 2.
  return zeros == size ? std::min(2u, zeros + carried) : zeros;
}

}  // namespace

void MpegByteReader::Rewind() {
  filled_ = next_ = 0;
  position_ = start_code_position_ = 0;
  ended_ = file_.Seek(SeekOrigin::Start, 0) != kFileOk;
}

bool MpegByteReader::Refill() {
  if (ended_) return false;
  uint32_t read = 0;
  if (file_.Read(buffer_.data(), kBufferSize, &read) != kFileOk || read == 0) {
    ended_ = true;
    return false;
  }
  filled_ = read;
  next_ = 0;
  return true;
}

// Consumes nothing. The view can be shorter than asked, and it points into the buffer, so it holds
// only until the next call that refills or shifts that.
ByteView MpegByteReader::Peek(uint32_t count) {
  count = std::min(count, kMaxPeek);
  if (filled_ - next_ < count && !ended_) {
    std::memmove(buffer_.data(), buffer_.data() + next_, filled_ - next_);
    filled_ -= next_;
    next_ = 0;
    uint32_t read = 0;
    const bool ok = file_.Read(buffer_.data() + filled_, kBufferSize - filled_, &read) == kFileOk;
    if (!ok || read == 0) ended_ = true;
    filled_ += ok ? read : 0;
  }
  return ByteView(buffer_.data() + next_, std::min(count, filled_ - next_));
}

uint8_t MpegByteReader::NextStartCode() {
  uint32_t zeros = 0;  // how many of the bytes just before the buffer's start were 0
  for (;;) {
    if (next_ == filled_ && !Refill()) {
      // The end of the file is answered as an end code too, with the position where the reading
      // stopped.
      start_code_position_ = position_;
      return mpeg::kEndCode;
    }
    // A start code's 01 byte, once found, decides; the bytes before it may lie in the last piece.
    const uint8_t* const begin = buffer_.data() + next_;
    const auto* one = static_cast<const uint8_t*>(std::memchr(begin, 1, filled_ - next_));
    if (!one) {
      const uint32_t scanned = filled_ - next_;
      zeros = TrailingZeros(begin, scanned, zeros);
      position_ += scanned;
      next_ = filled_;
      continue;
    }
    const auto offset = static_cast<uint32_t>(one - begin);
    // If the 01 opens a new piece, offset is 0 and the carried zeros decide, so a prefix split
    // between two pieces is found.
    const uint32_t before = TrailingZeros(begin, offset, zeros);
    next_ += offset + 1;
    position_ += offset + 1;
    // This 01 ends the run of zeros. If one carried zero were kept, the bytes 01 00 01 would pass
    // as a start code at the second 01.
    zeros = 0;
    if (before < 2) continue;
    if (next_ == filled_ && !Refill()) {
      start_code_position_ = position_;
      return mpeg::kEndCode;
    }
    // For 00 00 01 B3 at offset 0, position_ is 3 here and the start code position 0; position_
    // then becomes 4, just past the code byte.
    start_code_position_ = position_ - mpeg::kStartCodePrefixSize;
    ++position_;
    return buffer_[next_++];
  }
}

uint32_t MpegByteReader::Read(uint8_t* out, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    if (next_ == filled_ && !Refill()) break;
    const uint32_t part = std::min(count - done, filled_ - next_);
    std::memcpy(out + done, buffer_.data() + next_, part);
    next_ += part;
    position_ += part;
    done += part;
  }
  return done;
}

// Reads through the bytes instead of seeking, so after false position_ is where the data ended.
bool MpegByteReader::Skip(uint64_t count) {
  while (count > 0) {
    if (next_ == filled_ && !Refill()) return false;
    const uint32_t part = static_cast<uint32_t>(std::min<uint64_t>(count, filled_ - next_));
    next_ += part;
    position_ += part;
    count -= part;
  }
  return true;
}

}  // namespace vorx
