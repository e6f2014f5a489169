/*
 * Writes a parsed session table back and traps unless it parses again with the same next_block;
 * refused input answers 0.
 */
#include "formats/iso9660/session_table.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto parsed = iso9660::SessionTable::Parse(input);
  if (!parsed) return 0;
  const auto again = iso9660::SessionTable::Parse(parsed->Write());
  if (!again || again->next_block != parsed->next_block) __builtin_trap();
  return 1;
}

}  // namespace vorx::test
