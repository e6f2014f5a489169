// The example burn_image, as a user runs it.
#include <gtest/gtest.h>

#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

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
    MustRun("cmp -n $(stat -c %s " + at("source.iso") + ") " + at("source.iso") + " " + written);
  }
  EXPECT_EQ(drive.Refused(), "");

  const ShellResult missing = Shell(program + " " + at("missing.iso") + " " + at("out.iso"));
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.output.find("missing.iso"), std::string::npos) << missing.output;
  EXPECT_EQ(Shell(program + " " + at("source.iso")).exit_code, 2);
}

}  // namespace
}  // namespace vorx::test
