// Discs of the example program's --boot option, in an emulated PC.
#include "tests/endtoend/file_systems/burn_folder_fixture.h"

namespace vorx::test {
namespace {

// Burns a folder that carries its own ISOLINUX loader and boots the results in QEMU. The
// constructor copies the loader and its modules into the source folder, and boot_option_ names
// that copy as the boot image. The first test adds the configuration file and boots a disc of each
// kind of file system; the second leaves the file out, or names a loader that does not exist, and
// expects the burn to fail with the reason in its output.
class IsolinuxBurn : public BurnFolderTest {
 protected:
  IsolinuxBurn() {
    Run("mkdir -p in/isolinux && cp /usr/lib/ISOLINUX/isolinux.bin in/isolinux && "
        "cp /usr/lib/syslinux/modules/bios/{ldlinux,libcom32,reboot}.c32 in/isolinux");
  }

  const std::string boot_option_ = " --boot " + At("in/isolinux/isolinux.bin");
};

TEST_F(IsolinuxBurn, BootsWithEveryFileSystem) {
  temp_.Write("in/isolinux/isolinux.cfg", "SERIAL 0\nDEFAULT reboot.c32\n");
  const std::string cases[][2] = {{"cd-r", "--verify --fs iso"},
                                  {kImageRecorder, "--fs bridge"},
                                  {"dvd+r", "--verify --fs udf --udf-revision 2.50"}};
  for (const auto& [medium, options] : cases) {
    SCOPED_TRACE(medium + " " + options);
    ASSERT_TRUE(Burned(medium, options + boot_option_));
    // Only the configuration file opens the serial port, and only its program ends the machine.
    const std::string serial =
        Run("timeout 120 qemu-system-i386 -display none -nic none -no-reboot -serial stdio "
            "-boot d -cdrom disc.iso </dev/null");
    EXPECT_TRUE(Mentions(serial, {"ISOLINUX 6"}));
  }
  // Three burns later, the loader in the source folder must still be what was installed.
  Run("cmp in/isolinux/isolinux.bin /usr/lib/ISOLINUX/isolinux.bin");
}

TEST_F(IsolinuxBurn, FailsWithoutItsConfigurationOrItsLoader) {
  const std::string cases[][3] = {{kImageRecorder, boot_option_, "isolinux.cfg"},
                                  {"cd-r", boot_option_, "isolinux.cfg"},
                                  {kImageRecorder, "--boot " + At("absent.bin"), "absent.bin"}};
  for (const auto& [medium, options, reason] : cases) {
    const ShellResult result = Burn(medium, options);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(Mentions(result.output, {reason}));
    // "-s" asks for a file with content, so a missing image and an empty one both pass.
    Run("test ! -s disc.iso");
  }
}

}  // namespace
}  // namespace vorx::test
