/*
 * Traps unless a parsed piece header, written out and parsed again, equals the first one.
 */
#include "formats/backup/piece_header.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto header = backup::PieceHeader::Parse(input);
  if (!header) return 0;
  if (backup::PieceHeader::Parse(header->Write()) != header) __builtin_trap();
  return 1;
}

}  // namespace vorx::test
