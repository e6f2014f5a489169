#include "formats/mpeg/bit_reader.h"

namespace vorx::mpeg {

namespace {
constexpr uint32_t kMaxBitsPerRead = 32;
}

uint32_t BitReader::Read(uint32_t count) {
  if (failed_ || count > kMaxBitsPerRead || bit_ + count > uint64_t{bytes_.size()} * 8) {
    failed_ = true;
    return 0;
  }
  uint32_t value = 0;
  for (uint32_t i = 0; i < count; ++i, ++bit_) {
    const uint8_t byte = bytes_.U8(bit_ / 8);
    value = value << 1 | ((byte >> (7 - bit_ % 8)) & 1);
  }
  return value;
}

void BitReader::Skip(uint32_t count) {
  while (count > kMaxBitsPerRead) {
    Read(kMaxBitsPerRead);
    count -= kMaxBitsPerRead;
  }
  Read(count);
}

}  // namespace vorx::mpeg
