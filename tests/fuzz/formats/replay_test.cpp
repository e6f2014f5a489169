/*
 * Runs the one ParseInput linked into this test over the corpus folder that VORX_FUZZED_PARSER
 * names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/fuzz/formats/parser_harness.h"
#include "tests/support/shell.h"

namespace vorx::test {
namespace {

// Inputs named "seed-..." are sound structures; the others once made a parser fail.
TEST(Corpus, ParserSurvivesEachInputWholeAndCutShort) {
  int seeds = 0;
  for (const auto& file : std::filesystem::directory_iterator(
           SourcePath("tests/fuzz/corpus/formats/" VORX_FUZZED_PARSER))) {
    const std::string name = file.path().filename().string();
    std::ifstream stream(file.path(), std::ios::binary);
    const std::vector<uint8_t> input(std::istreambuf_iterator<char>(stream), {});
    const int parsed = ParseInput(input);
    if (name.starts_with("seed-")) {
      EXPECT_GT(parsed, 0) << name;
      ++seeds;
    }
    // Cuts at 0/8 to 7/8 of the size: 100 bytes are tried as 0, 12, 25, 37, 50, 62, 75 and 87.
    for (size_t eighths = 0; eighths < 8; ++eighths) {
      ParseInput(ByteView(input).Sub(0, input.size() * eighths / 8));
    }
  }
  // Fails a folder without seeds, which would otherwise pass untested.
  EXPECT_GT(seeds, 0);
}

}  // namespace
}  // namespace vorx::test
