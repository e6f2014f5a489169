#include "formats/mmc/disc_information.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto parsed = mmc::DiscInformation::Parse(input);
  if (!parsed) return 0;
  // What was written must parse again.
  return mmc::DiscInformation::Parse(parsed->Write()) ? 1 : 0;
}

}  // namespace vorx::test
