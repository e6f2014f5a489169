#include "formats/iso9660/el_torito.h"
#include "formats/iso9660/fields.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// A boot record's sector, then a catalog.
int ParseInput(ByteView input) {
  int parsed = 0;
  if (const auto record = iso9660::BootRecord::Parse(input.Sub(0, iso9660::kSectorSize))) {
    // What was written must parse again, to the same.
    parsed += iso9660::BootRecord::Parse(record->Write())->catalog_block == record->catalog_block;
  }
  const ByteView entries = input.Sub(iso9660::kSectorSize);
  if (const auto catalog = iso9660::BootCatalog::Parse(entries)) {
    parsed += iso9660::BootCatalog::Parse(catalog->Write())->Write() == catalog->Write();
  }
  // The generator's patch leaves an initial entry that parses, whatever it was given.
  const auto patched = iso9660::MakeBootCatalog(entries, 1, input);
  if (!iso9660::SectionEntry::Parse(ByteView(patched).Sub(iso9660::kBootEntrySize)))
    __builtin_trap();
  return parsed;
}

}  // namespace vorx::test
