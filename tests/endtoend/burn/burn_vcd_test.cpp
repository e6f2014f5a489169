// The example burn_vcd, as a user runs it.
#include <gtest/gtest.h>

#include "tests/audiovideo/vcd/video_cd_clips.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

// Encodes a PAL and an NTSC clip, burns them with the example burn_vcd as a Video CD and a Super
// Video CD, and lets vcd-info and vcdxrip judge the cue sheet of the simulated drive. The two
// burns share one drive, so each disc is examined before the next blank goes in. Two bad calls at
// the end check the exit codes.
TEST(BurnVcd, BurnsBothKindsOfDiscOfVideosToADrive) {
  const TempFolder folder;
  const auto at = [&](std::string_view name) { return Quote(folder.Host(name)); };
  for (const std::string target : {"pal-vcd", "ntsc-svcd"}) {
    EncodeVideoCdClip(folder.Host(target + ".mpg"), target, 3);
  }
  SimulatedDrive drive("cd-r");
  const std::string program =
      "XDG_DATA_HOME=" + at("") + " " + SimulatedDrive::Environment() + " " + Program("burn_vcd");
  const auto detected = [&] {
    return MustRun("vcd-info --no-banner --cue-file " + Quote(drive.HostCueFile()) + " 2>&1");
  };
  // The same clip is given twice to get a disc with two videos, whose second one comes out below
  // as avseq02.mpg.
  MustRun(program + " " + at("pal-vcd.mpg") + " " + at("pal-vcd.mpg") + " E:");
  EXPECT_NE(detected().find("VCD 2.0 detected"), std::string::npos);
  // vcdxrip writes into the current folder, hence the change into the temporary one.
  MustRun("cd " + at("") + " && vcdxrip --cue-file " + Quote(drive.HostCueFile()));
  MustRun("test -s " + at("avseq02.mpg"));
  drive.Insert("cd-r");
  MustRun(program + " --svcd --ntsc " + at("ntsc-svcd.mpg") + " E:");
  EXPECT_NE(detected().find("SVCD detected"), std::string::npos);
  EXPECT_EQ(drive.Refused(), "");

  const ShellResult missing = Shell(program + " " + at("missing.mpg") + " E:");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.output.find("missing.mpg"), std::string::npos) << missing.output;
  const ShellResult usage = Shell(program + " " + at("pal-vcd.mpg"));
  // With no drive named after the clip the call is a usage error, 2, and not a failed burn, 1.
  EXPECT_EQ(usage.exit_code, 2) << usage.output;
}

}  // namespace
}  // namespace vorx::test
