#include <vector>

#include "formats/iso9660/directory_record.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// The records of a directory's blocks, one behind the other, as a reader walks them.
int ParseInput(ByteView input) {
  int parsed = 0;
  for (uint64_t at = 0; at < input.size();) {
    const auto record = iso9660::DirectoryRecord::Parse(input.Sub(at));
    if (!record) break;
    std::vector<uint8_t> written(record->RecordedSize());
    record->Write(written.data());
    const auto again = iso9660::DirectoryRecord::Parse(written);
    if (!again || again->block != record->block || again->size != record->size ||
        again->identifier != record->identifier) {
      __builtin_trap();
    }
    iso9660::StartsWithXaField(record->system_use);
    ++parsed;
    at += input.U8(at);
  }
  return parsed;
}

}  // namespace vorx::test
