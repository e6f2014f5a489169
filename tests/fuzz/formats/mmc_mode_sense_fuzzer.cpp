/*
 * Parses a mode sense answer, then reads its page as a capabilities page whatever its code.
 */
#include "formats/mmc/mode_pages.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto parsed = mmc::ModeSenseAnswer::Parse(input);
  if (!parsed) return 0;
  mmc::CapabilitiesPage::Parse(parsed->page);
  return 1;
}

}  // namespace vorx::test
