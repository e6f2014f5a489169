// Burns the folder "in" with the example program, to an image file or to a simulated drive.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/text_assertions.h"

namespace vorx::test {

class BurnFolderTest : public testing::Test {
 protected:
  static constexpr char kImageRecorder[] = "image recorder";

  // `medium` is one of the simulated drive's, or kImageRecorder. The result is "disc.iso".
  ShellResult Burn(const std::string& medium, const std::string& options) {
    const bool to_image = medium == kImageRecorder;
    Run("rm -f disc.iso");
    drive_.Insert(to_image ? "empty" : medium);
    const ShellResult result =
        Shell("XDG_DATA_HOME=" + At("") + " " + SimulatedDrive::Environment() + " " +
              Program("burn_folder") + " " + options + " " + At("in") + " " +
              (to_image ? At("disc.iso") : "E:"));
    EXPECT_EQ(drive_.Refused(), "");
    if (!to_image) Run("ln -s " + Quote(drive_.HostFile()) + " disc.iso");
    return result;
  }

  testing::AssertionResult Burned(const std::string& medium, const std::string& options) {
    const ShellResult result = Burn(medium, options);
    return testing::AssertionResult(result.ok()) << result.output;
  }

  // `extract` makes the folder "out".
  void ExpectTree(const std::string& extract, const std::string& diff_options = "") {
    Run("rm -rf out && " + extract + " && chmod -R u+w out && diff -r " + diff_options + " in out");
  }

  std::string Run(const std::string& command) { return MustRun("cd " + At("") + " && " + command); }
  std::string At(std::string_view name) const { return Quote(temp_.Host(name)); }

  const TempFolder temp_;
  SimulatedDrive drive_{"empty"};
};

}  // namespace vorx::test
