/*
 * Answers 1 only if a parsed capacity keeps its free value after being written and parsed again.
 */
#include "formats/mmc/capacities.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto parsed = mmc::BufferCapacity::Parse(input);
  if (!parsed) return 0;
  const auto again = mmc::BufferCapacity::Parse(parsed->Write());
  return again && again->free == parsed->free ? 1 : 0;
}

}  // namespace vorx::test
