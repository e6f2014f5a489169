// The example burn_image, as a user runs it.
#include <gtest/gtest.h>

#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

// Runs the example programs burn_image and burn_audio as shell commands against a simulated drive
// and judges what they leave behind with cmp and cd-info. The first test sends one ISO image three
// ways, to the drive, to a file and through a .vrn image, and then checks the exit codes of two
// bad calls. The second burns the same audio tracks directly and by way of a .vrn image and
// compares the two reports. Since the drive's host files stand for the disc now in it, a fresh
// disc goes in before each further burn to the drive.
TEST(BurnImage, BurnsAnIsoImageToADriveAndToAnImage) {
  const TempFolder folder;
  folder.Write("tree/a.txt", RandomBytes(700000));
  const auto at = [&](std::string_view name) { return Quote(folder.Host(name)); };
  MustRun("xorriso -as mkisofs -quiet -R -J -o " + at("source.iso") + " " + at("tree"));
  SimulatedDrive drive("dvd+r");
  const std::string program =
      "XDG_DATA_HOME=" + at("") + " " + SimulatedDrive::Environment() + " " + Program("burn_image");
  const std::string command = program + " " + at("source.iso") + " ";
  MustRun(command + "E:");
  MustRun(command + at("copy.iso"));
  for (const std::string& written : {Quote(drive.HostFile()), at("copy.iso")}) {
    // The comparison stops at the size of the source, so anything that follows the image on the
    // disc or in the copy does not count as a difference.
    MustRun("cmp -n $(stat -c %s " + at("source.iso") + ") " + at("source.iso") + " " + written);
  }
  EXPECT_EQ(drive.Refused(), "");

  // By way of an image of the engine's own format, which --info describes.
  MustRun(command + at("copy.vrn"));
  EXPECT_NE(MustRun(program + " --info " + at("copy.vrn")).find("track  1: data, from block 0"),
            std::string::npos);
  drive.Insert("cd-r");
  MustRun(program + " " + at("copy.vrn") + " E:");
  MustRun("cmp -n $(stat -c %s " + at("source.iso") + ") " + at("source.iso") + " " +
          Quote(drive.HostFile()));

  const ShellResult missing = Shell(program + " " + at("missing.iso") + " " + at("out.iso"));
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.output.find("missing.iso"), std::string::npos) << missing.output;
  // A missing target ends with 2, which a script can tell from the 1 of a source that cannot be
  // burned.
  EXPECT_EQ(Shell(program + " " + at("source.iso")).exit_code, 2);
}

// An audio CD with CD-TEXT, burned into an image of the engine's own format and from there onto a
// disc, is the disc that burn_audio writes directly.
TEST(BurnImage, AnAudioImageKeepsItsLayoutAndTexts) {
  const TempFolder folder;
  const auto at = [&](std::string_view name) { return Quote(folder.Host(name)); };
  // The tones last 5 and 4 seconds, 375 and 300 blocks, so swapped tracks would move the second
  // start in the track list.
  MustRun("cd " + at("") + " && sox -n -r 44100 -c 2 -b 16 a.wav synth 5 sine 440 && " +
          "sox -n -r 44100 -c 2 -b 16 b.wav synth 4 sine 660");
  SimulatedDrive drive("cd-r");
  const std::string environment = "XDG_DATA_HOME=" + at("") + " " + SimulatedDrive::Environment();
  const std::string tracks = " --title Album --performer Band " + at("a.wav") + " " + at("b.wav");
  const auto disc = [&] {
    // Only the track list down to the leadout and the part from the CD-TEXT on are kept for the
    // comparison.
    return MustRun("cd-info --no-device-info --cue-file " + Quote(drive.HostCueFile()) +
                   " | sed -n '/Track List/,/leadout/p;/CD-TEXT for/,$p'");
  };
  MustRun(environment + Program("burn_audio") + tracks + " E:");
  const std::string direct = disc();
  // Without this check, two reports that both lack the texts would still be equal below.
  EXPECT_NE(direct.find("TITLE: Album"), std::string::npos) << direct;

  drive.Insert("cd-r");
  MustRun(environment + Program("burn_audio") + tracks + " " + at("audio.vrn"));
  MustRun(environment + Program("burn_image") + " " + at("audio.vrn") + " E:");
  EXPECT_EQ(disc(), direct);
  EXPECT_EQ(drive.Refused(), "");
}

}  // namespace
}  // namespace vorx::test
