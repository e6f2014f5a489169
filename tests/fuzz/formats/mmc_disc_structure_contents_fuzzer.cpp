#include "formats/mmc/disc_structures.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// The data of one answer, read as each of the structures in use.
int ParseInput(ByteView input) {
  int parsed = 0;
  if (const auto format = mmc::DvdPhysicalFormat::Parse(input)) {
    parsed += mmc::DvdPhysicalFormat::Parse(format->Write()) ? 1 : 0;
  }
  if (const auto boundary = mmc::LayerBoundary::Parse(input)) {
    parsed += mmc::LayerBoundary::Parse(boundary->Write()) ? 1 : 0;
  }
  mmc::ParseDvdPlusMaker(input);
  mmc::ParseDvdRamMaker(input);
  mmc::ParseDvdMinusMaker(input);
  mmc::ParseBluRayLayers(input);
  mmc::RecordingManagement::Parse(input);
  mmc::ParseControlBlockList(input, false);
  mmc::ParseControlBlockList(input, true);
  return parsed;
}

}  // namespace vorx::test
