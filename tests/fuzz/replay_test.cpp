/*
 * Runs ExerciseDriver with the linked kFuzzedFormat over the images in the corpus folder that
 * VORX_FUZZED_FORMAT names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/fuzz/driver_harness.h"
#include "tests/support/shell.h"

namespace vorx::test {
namespace {

// Inputs named "seed-..." are sound images; the others once made a driver fail.
TEST(Corpus, DriverSurvivesEachInputWholeAndCutShort) {
  int seeds = 0;
  for (const auto& file :
       std::filesystem::directory_iterator(SourcePath("tests/fuzz/corpus/" VORX_FUZZED_FORMAT))) {
    const std::string name = file.path().filename().string();
    std::ifstream stream(file.path(), std::ios::binary);
    const std::vector<uint8_t> input(std::istreambuf_iterator<char>(stream), {});
    const int entries = ExerciseDriver(input, kFuzzedFormat);
    if (name.starts_with("seed-")) {
      EXPECT_GT(entries, 0) << name;
      ++seeds;
    }
    // Shortens the input file, not the image: the size in its first bytes stays, so cuts mostly
    // lose pieces.
    for (size_t eighths = 0; eighths < 8; ++eighths) {
      ExerciseDriver(ByteView(input).Sub(0, input.size() * eighths / 8), kFuzzedFormat);
    }
  }
  // Without this, a folder that holds no seeds would pass.
  EXPECT_GT(seeds, 0);
}

}  // namespace
}  // namespace vorx::test
