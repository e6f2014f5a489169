// Burns that fail or die on the way, and what the next program finds on the disc.
#include <gtest/gtest.h>

#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

class DeadBurn : public testing::Test {
 protected:
  std::string At(std::string_view name) const { return Quote(folder_.Host(name)); }

  std::string Command(const std::string& arguments) const {
    return "XDG_DATA_HOME=" + At("") + " " + SimulatedDrive::Environment() + " " +
           Program("burn_folder") + " " + arguments;
  }
  std::string Read(const std::string& arguments) const {
    return SimulatedDrive::Environment() + Program("read_disc") + " " + arguments;
  }

  // Starts the burn and kills it once it has recorded `blocks` more of the drive's disc.
  ShellResult KillWhileWriting(const SimulatedDrive& drive, const std::string& arguments,
                               uint32_t blocks = 2048) {
    const std::string size = "$(stat -c %s " + Quote(drive.HostFile()) + ")";
    return Shell("before=" + size + "; " + Command(arguments) + " >/dev/null 2>&1 & burn=$!\n" +
                 "until [ " + size + " -gt $((before + " + std::to_string(blocks * 2048) +
                 ")) ] || ! kill -0 $burn; do :; done\nkill -9 $burn; wait $burn");
  }

  const TempFolder folder_;
};

TEST_F(DeadBurn, ADeadMultisessionBurnLeavesTheFirstSessionReadable) {
  WriteTree(folder_, "one", {{"first", "1"}});
  MustRun("mkdir " + At("two") + " && truncate -s 300M " + At("two/big"));
  for (const char* medium : {"cd-r", "dvd-r"}) {
    SCOPED_TRACE(medium);
    SimulatedDrive drive(medium);
    MustRun(Command("--multisession " + At("one") + " E:"));
    const ShellResult killed = KillWhileWriting(drive, "--multisession " + At("two") + " E:");
    EXPECT_EQ(killed.exit_code, 128 + 9) << killed.output;
    EXPECT_TRUE(drive.State().cache_dirty);

    MustRun("rm -rf " + At("out") + " && " + Read("E: " + At("out")));
    MustRun("diff -r " + At("out") + " " + At("one"));
  }
}

}  // namespace
}  // namespace vorx::test
