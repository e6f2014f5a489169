/*
 * Parses a table, looks up its entries and parses its bytes again.
 */
#include "formats/dvd/rsat_table.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const std::optional<RsatTable> table = RsatTable::Parse({input.data(), input.size()});
  if (!table) return 0;
  // Runs one past the last index, so GetEntry must also cope with kEntryCount.
  for (uint32_t index = 0; index <= RsatTable::kEntryCount; ++index) table->GetEntry(index);
  // What was parsed must parse again.
  return RsatTable::Parse(table->bytes()) ? 1 : 0;
}

}  // namespace vorx::test
