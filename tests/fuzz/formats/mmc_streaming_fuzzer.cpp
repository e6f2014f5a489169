/*
 * Answers 1 when a streaming descriptor keeps its end_block through a write and a second parse,
 * and 0 otherwise.
 */
#include "formats/mmc/mode_pages.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto parsed = mmc::StreamingDescriptor::Parse(input);
  if (!parsed) return 0;
  const auto again = mmc::StreamingDescriptor::Parse(parsed->Write());
  return again && again->end_block == parsed->end_block ? 1 : 0;
}

}  // namespace vorx::test
