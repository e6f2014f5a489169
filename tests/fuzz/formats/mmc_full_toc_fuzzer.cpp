#include "formats/mmc/toc.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto parsed = mmc::FullToc::Parse(input);
  if (!parsed) return 0;
  // What was written must parse again.
  return mmc::FullToc::Parse(parsed->Write()) ? 1 : 0;
}

}  // namespace vorx::test
