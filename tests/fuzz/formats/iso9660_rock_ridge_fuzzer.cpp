#include "formats/iso9660/rock_ridge.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// The system use entries of one record, the continuation areas that they name lying in the input.
int ParseInput(ByteView input) {
  constexpr int kMostAreas = 32;
  int parsed = iso9660::ParseProtocolEntry(input).has_value();
  iso9660::RockRidgeParser parser;
  ByteView entries = input;
  for (int area = 0; area < kMostAreas; ++area) {
    const auto next = parser.Parse(entries);
    if (!next) break;
    entries = input.Sub(next->offset, next->size);
  }
  const iso9660::RockRidge& values = parser.values();
  if (values.attributes || !values.name.empty()) ++parsed;
  // What was read must be writable, and read again.
  iso9660::RockRidgeParser again;
  again.Parse(iso9660::BytesOf(iso9660::MakeRockRidgeEntries(values)));
  iso9660::SplitLinkTarget(values.link_target);
  return parsed;
}

}  // namespace vorx::test
