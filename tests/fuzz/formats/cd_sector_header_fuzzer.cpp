#include "formats/cd/sector_codec.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// A raw sector: the sync, then the header.
int ParseInput(ByteView input) {
  const auto header = cd::SectorHeader::Parse(input.Sub(cd::kSync.size(), cd::SectorHeader::kSize));
  if (!header) return 0;
  const auto again = cd::SectorHeader::Parse(header->Write());
  if (!again || again->block != header->block || again->mode != header->mode) __builtin_trap();
  return 1;
}

}  // namespace vorx::test
