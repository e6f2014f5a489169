#include "formats/dib/bitmap_info_header.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// What parses must write back as it was read, and its sizes must not overflow.
int ParseInput(ByteView input) {
  const auto header = dib::BitmapInfoHeader::Parse(input);
  if (!header) return 0;
  if (dib::BitmapInfoHeader::Parse(header->Write())->Write() != header->Write()) __builtin_trap();
  if (header->RowSize() % 4 != 0) __builtin_trap();
  static_cast<void>(header->PixelBytes());
  return 1;
}

}  // namespace vorx::test
