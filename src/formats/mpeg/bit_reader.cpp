#include "formats/mpeg/bit_reader.h"

namespace vorx::mpeg {

void BitReader::Skip(uint32_t count) {
  while (count > kMaxBitsPerRead) {
    Read(kMaxBitsPerRead);
    count -= kMaxBitsPerRead;
  }
  Read(count);
}

}  // namespace vorx::mpeg
