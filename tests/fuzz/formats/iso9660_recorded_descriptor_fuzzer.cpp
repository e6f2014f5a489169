/*
 * Traps when a text of a parsed descriptor points outside the input's bytes.
 */
#include "formats/iso9660/volume_descriptor.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto parsed = iso9660::RecordedDescriptor::Parse(input);
  if (!parsed) return 0;
  // The views lie inside the input.
  const auto* const begin = reinterpret_cast<const char*>(input.data());
  // An empty view is skipped, since it may point nowhere, even to null.
  for (const std::string_view text : parsed->texts) {
    if (!text.empty() && (text.data() < begin || text.data() + text.size() > begin + input.size()))
      __builtin_trap();
  }
  return 1;
}

}  // namespace vorx::test
