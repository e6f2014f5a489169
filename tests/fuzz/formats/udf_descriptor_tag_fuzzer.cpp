#include <vector>

#include "formats/udf/descriptor_tag.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  int parsed = 0;
  if (IsIntactUdfDescriptor(input)) {
    // A tag written again over the same bytes must still be intact and say the same.
    const UdfTagFields fields = ReadUdfTag(input);
    std::vector<uint8_t> copy(input.begin(), input.begin() + std::min<size_t>(input.size(), 65551));
    WriteUdfTag(copy, fields);
    const UdfTagFields again = ReadUdfTag(copy);
    if (!IsIntactUdfDescriptor(copy) || again.identifier != fields.identifier ||
        again.location != fields.location) {
      __builtin_trap();
    }
    ++parsed;
  }
  CUDF_AnchorVolumeDescriptor anchor(input);
  if (anchor.IsValid()) {
    parsed += CUDF_AnchorVolumeDescriptor(anchor.Serialize()).IsValid();
  }
  return parsed;
}

}  // namespace vorx::test
