// The program that docs/guide.md builds.
#include <gtest/gtest.h>

#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

// Runs the guide's program twice on each medium, first to start the disc and then to add to it,
// and reads both files back through the last session. Before that, a run with an empty drive must
// fail.
TEST(Guide, ItsProgramStartsADiscAndContinuesIt) {
  const TempFolder folder;
  SimulatedDrive drive("empty");
  const auto add_file = [&](const std::string& name) {
    return Shell("XDG_DATA_HOME=" + Quote(folder.Host("")) + " " + SimulatedDrive::Environment() +
                 " " + Program("add_file") + " E " + Quote(folder.Host(name)) + " " + name);
  };
  folder.Write("first", "one");
  folder.Write("second", "two");
  EXPECT_FALSE(add_file("first").ok());

  for (const char* medium : {"dvd+r", "dvd+rw"}) {
    SCOPED_TRACE(medium);
    drive.Insert(medium);
    for (const char* name : {"first", "second"}) {
      const ShellResult result = add_file(name);
      ASSERT_TRUE(result.ok()) << result.output;
      EXPECT_FALSE(drive.State().tray_open);  // the disc stays for the next run
    }
    const std::string image = Quote(drive.HostFile());
    // The primary volume descriptor lies 16 sectors into a session, so the last match leads to the
    // newest session's start: a match at byte 32768 gives 32768 / 2048 - 16 = 0.
    const std::string last_session =
        "$(grep -abo $'\\x01CD001\\x01' " + image + " | tail -1 | cut -d: -f1) / 2048 - 16";
    MustRun("xorriso -osirrox on -load sbsector $((" + last_session + ")) -indev " + image +
            " -concat overwrite - /first /second | grep -x onetwo");
  }
}

}  // namespace
}  // namespace vorx::test
