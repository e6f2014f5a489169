#include "formats/cd/cue_sheet.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto sheet = cd::CueSheet::Parse(input);
  if (!sheet) return 0;
  for (size_t i = 0; i + 1 < sheet->entries.size(); ++i) {
    cd::TextOfEntries(sheet->entries[i], sheet->entries[i + 1]);
  }
  // What was written must parse again, to the same entries.
  const auto again = cd::CueSheet::Parse(sheet->Write());
  return again && again->entries == sheet->entries ? 1 : 0;
}

}  // namespace vorx::test
