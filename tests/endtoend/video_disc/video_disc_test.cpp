/*
 * Runs the video_disc program through the shell against a simulated drive, and checks its exit
 * codes, its output and the drive's own state. One drive lives through the whole test, so the
 * commands build on each other and their order matters: the track that prepare reserves is still
 * there when the later commands ask about the disc.
 */
#include <gtest/gtest.h>

#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/text_assertions.h"

namespace vorx::test {
namespace {

ShellResult VideoDisc(const std::string& arguments) {
  // The environment goes in front of the command, so it applies to this one run alone.
  return Shell(SimulatedDrive::Environment() + " " + Program("video_disc") + " " + arguments);
}

// A Windows program ends its lines with a carriage return as well.
std::string Answer(const std::string& arguments) {
  std::string output = VideoDisc(arguments).output;
  std::erase(output, '\r');
  return output;
}

TEST(VideoDiscExample, EachCommandAnswersWhatItsServiceDid) {
  SimulatedDrive drive("dvd-r:20000");
  const ShellResult prepared = VideoDisc("prepare E:");
  ASSERT_TRUE(prepared.ok()) << prepared.output;
  EXPECT_TRUE(drive.State().disc.tracks[0].reserved);
  EXPECT_EQ(Answer("recordings E:"), "0\n");
  const ShellResult restored = VideoDisc("restore 1 E:");
  EXPECT_EQ(restored.exit_code, 1) << restored.output;
  EXPECT_TRUE(Mentions(restored.output, {"restore failed"}));
  EXPECT_EQ(Answer("status E:"), "open\n");
  // A DVD-R cannot be opened again.
  const ShellResult reopened = VideoDisc("unfinalize E:");
  EXPECT_EQ(reopened.exit_code, 1) << reopened.output;
  EXPECT_TRUE(Mentions(reopened.output, {"unfinalize failed"}));

  // Code 1 above means that the service failed, while code 2 means that the command line itself
  // was refused: restore lacks its number, fixate its drive, and rewind is no known command.
  EXPECT_EQ(VideoDisc("restore E:").exit_code, 2);
  EXPECT_EQ(VideoDisc("fixate").exit_code, 2);
  EXPECT_EQ(VideoDisc("rewind E:").exit_code, 2);
}

}  // namespace
}  // namespace vorx::test
