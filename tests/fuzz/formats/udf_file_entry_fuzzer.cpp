/*
 * Moves a parsed file entry onto a copy of just its stored bytes, then reads its allocation
 * descriptors from there.
 */
#include <vector>

#include "formats/udf/file_entry.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto entry = udf::FileEntryView::Parse(input);
  if (!entry) return 0;
  entry->modified();
  entry->accessed();
  entry->created();
  // The entry's own bytes are all that it needs.
  const ByteView stored = input.Sub(0, entry->stored_size());
  // The copy has its own heap block of the exact size, so a memory checker notices a read beyond
  // the entry.
  const std::vector<uint8_t> copy(stored.begin(), stored.end());
  const udf::FileEntryView moved = entry->MovedTo(copy);
  if (moved.descriptors().size() != entry->descriptors().size()) __builtin_trap();
  if (entry->form() != udf::AllocationForm::Embedded) {
    const size_t size = udf::AllocationSize(entry->form());
    // A last part shorter than one descriptor is not read.
    for (size_t at = 0; at + size <= moved.descriptors().size(); at += size) {
      udf::ReadAllocation(moved.descriptors().Sub(at), entry->form());
    }
  }
  return 1;
}

}  // namespace vorx::test
