#include <vector>

#include "formats/fat/directory.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// The first byte says whether the volume is FAT32; the others are the directory's slots.
int ParseInput(ByteView input) {
  const bool is_fat32 = input.U8(0) & 1;
  const std::vector<fat::ListedEntry> entries = fat::ParseDirectory(input.Sub(1), is_fat32);
  // What was read must be written and read again to the same names.
  std::vector<uint8_t> written;
  for (const fat::ListedEntry& entry : entries) {
    if (entry.last_slot < entry.first_slot) __builtin_trap();
    entry.AppendTo(written);
  }
  const std::vector<fat::ListedEntry> again = fat::ParseDirectory(written, is_fat32);
  if (again.size() != entries.size()) __builtin_trap();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (again[i].Name() != entries[i].Name()) __builtin_trap();
  }
  return static_cast<int>(entries.size());
}

}  // namespace vorx::test
