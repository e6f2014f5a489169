#include "audiovideo/vcd/mpeg_byte_reader.h"

#include <algorithm>
#include <cstring>

#include "formats/mpeg/program_stream.h"
#include "foundation/files/pfile.h"

namespace vorx {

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
  uint32_t window = 0xFFFFFF;  // the last three bytes read
  for (;;) {
    if (next_ == filled_ && !Refill()) {
      start_code_position_ = position_;
      return mpeg::kEndCode;
    }
    const uint8_t byte = buffer_[next_++];
    ++position_;
    if ((window & 0xFFFFFF) == 1) {
      start_code_position_ = position_ - mpeg::kStartCodeSize;
      return byte;
    }
    window = window << 8 | byte;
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
