#include "formats/mmc/configuration.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto parsed = mmc::Configuration::Parse(input);
  if (!parsed) return 0;
  // What was written must parse again.
  return mmc::Configuration::Parse(parsed->Write()) ? 1 : 0;
}

}  // namespace vorx::test
