/*
 * Writes the page of a parsed mode select list as a new list, which must parse with the same code
 * to count.
 */
#include "formats/mmc/mode_pages.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto selected = mmc::ParseModeSelectList(input);
  if (!selected) return 0;
  const auto again = mmc::ParseModeSelectList(mmc::WriteModeSelectList(selected->page));
  return again && again->code == selected->code ? 1 : 0;
}

}  // namespace vorx::test
