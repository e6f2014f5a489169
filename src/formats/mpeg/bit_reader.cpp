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
  uint64_t value = 0;
  while (count > 0) {
    const uint32_t left_in_byte = 8 - static_cast<uint32_t>(bit_ % 8);
    const uint32_t taken = count < left_in_byte ? count : left_in_byte;
    const uint32_t byte = bytes_.U8(bit_ / 8);
    value = value << taken | ((byte >> (left_in_byte - taken)) & ((1u << taken) - 1));
    bit_ += taken;
    count -= taken;
  }
  return static_cast<uint32_t>(value);
}

void BitReader::Skip(uint32_t count) {
  while (count > kMaxBitsPerRead) {
    Read(kMaxBitsPerRead);
    count -= kMaxBitsPerRead;
  }
  Read(count);
}

}  // namespace vorx::mpeg
