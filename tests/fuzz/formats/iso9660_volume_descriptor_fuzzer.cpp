#include "formats/iso9660/volume_descriptor.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const std::optional<iso9660::VolumeDescriptor> parsed = iso9660::VolumeDescriptor::Parse(input);
  if (!parsed) return 0;
  // What was written must parse again.
  return iso9660::VolumeDescriptor::Parse(parsed->Write()) ? 1 : 0;
}

}  // namespace vorx::test
