/*
 * Parsing sense data cannot fail, so a zero key, code and qualifier count as nothing parsed;
 * otherwise key and code must survive a rewrite.
 */
#include "formats/mmc/sense.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const mmc::SenseData parsed = mmc::SenseData::Parse(input);
  if (parsed.key == 0 && parsed.code == 0 && parsed.qualifier == 0) return 0;
  const mmc::SenseData again = mmc::SenseData::Parse(parsed.Write());
  return again.key == parsed.key && again.code == parsed.code ? 1 : 0;
}

}  // namespace vorx::test
