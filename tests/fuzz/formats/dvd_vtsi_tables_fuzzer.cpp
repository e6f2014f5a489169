#include <vector>

#include "formats/dvd/vtsi_tables.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// A title set's information file, read into its tables and written back over a copy.
int ParseInput(ByteView input) {
  const std::optional<dvd::VtsiTables> tables = dvd::VtsiTables::Parse(input);
  if (!tables) return 0;
  std::vector<uint8_t> copy(input.begin(), input.end());
  tables->Serialize(copy);
  return dvd::VtsiTables::Parse(copy) ? 2 : 1;
}

}  // namespace vorx::test
