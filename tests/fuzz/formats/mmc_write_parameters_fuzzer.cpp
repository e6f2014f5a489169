/*
 * Compares the page's written bytes before and after a second parse, so a change in anything that
 * Write puts out shows.
 */
#include "formats/mmc/mode_pages.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto parsed = mmc::WriteParametersPage::Parse(input);
  if (!parsed) return 0;
  const auto again = mmc::WriteParametersPage::Parse(parsed->Write());
  return again && again->Write() == parsed->Write() ? 1 : 0;
}

}  // namespace vorx::test
