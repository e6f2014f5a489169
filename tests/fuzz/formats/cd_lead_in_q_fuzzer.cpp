/*
 * Traps unless a parsed lead-in, written and parsed again, writes the same bytes a second time.
 */
#include "formats/cd/lead_in_q.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto q = cd::LeadInQ::Parse(input);
  if (!q) return 0;
  const auto again = cd::LeadInQ::Parse(q->Write());
  if (!again || again->Write() != q->Write()) __builtin_trap();
  return 1;
}

}  // namespace vorx::test
