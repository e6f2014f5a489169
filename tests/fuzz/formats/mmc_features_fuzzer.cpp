#include "formats/mmc/configuration.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// The data of a feature descriptor, read as each of the features in use.
int ParseInput(ByteView input) {
  const auto profiles = mmc::ParseProfileList(input);
  const bool same =
      mmc::ParseProfileList(mmc::WriteProfileList(profiles)).size() == profiles.size();
  mmc::ParseMechanism(mmc::WriteMechanism(mmc::ParseMechanism(input)));
  mmc::ParseWriteAbilities(input);
  mmc::ParseCoreInterface(input);
  mmc::ParseFeatureBits(input);
  return same && !profiles.empty() ? 1 : 0;
}

}  // namespace vorx::test
