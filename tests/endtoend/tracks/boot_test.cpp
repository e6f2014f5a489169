// Discs that boot.
#include "tests/endtoend/tracks/track_fixture.h"

namespace vorx::test {
namespace {

constexpr uint32_t kPlain = VORX_ISO_ISO9660 | VORX_ISO_JOLIET;

class BootTest : public TrackTest {
 protected:
  // A file of Debian's boot-loader packages.
  std::string Packaged(const std::string& path) {
    // Each call overwrites the same copy, so its bytes are read back at once.
    Run("cp /usr/lib/" + path + " packaged");
    return temp_.Read("packaged");
  }

  Track MakeIsolinuxTrack(const FileMap& tree) {
    // The loader is a file outside the tree, so a test can still compare it after the image is
    // made.
    const std::u16string loader = temp_.Write("loader", Packaged("ISOLINUX/isolinux.bin"));
    Track track(VorxCreateIsoTrackEx(MakeRecords(tree), u"Boot", kPlain));
    VorxIsoTrackSetBootOptions(track.get(), VORX_BOOT_NO_EMULATION, VORX_BOOT_PLATFORM_X86,
                               u"Our catalog", loader.c_str(), 4, 0x7C0);
    return track;
  }
};

TEST_F(BootTest, IsolinuxBootsAndItsFileIsLeftAlone) {
  // SERIAL 0 sends the output to the port that QEMU ties to its standard output, and the reboot
  // ends QEMU because of -no-reboot. The timeout is for a guest that never gets that far.
  FileMap tree = {{"boot/isolinux/isolinux.cfg", "SERIAL 0\nDEFAULT reboot.c32\n"}};
  for (const std::string name : {"ldlinux.c32", "libcom32.c32", "reboot.c32"}) {
    tree["boot/isolinux/" + name] = Packaged("syslinux/modules/bios/" + name);
  }
  ASSERT_TRUE(MakeImage(MakeIsolinuxTrack(tree).get()));
  EXPECT_TRUE(Mentions(Run("isoinfo -d -i image"), {"ID 'Our catalog'"}));
  // Only the configuration file opens the serial port, and only its program ends the machine.
  EXPECT_TRUE(
      Mentions(Run("timeout 120 qemu-system-i386 -display none -nic none -no-reboot -serial stdio "
                   "-boot d -cdrom image </dev/null"),
               {"ISOLINUX 6"}));
  // Shows that making the image wrote nothing into the caller's loader file.
  Run("cmp loader /usr/lib/ISOLINUX/isolinux.bin");
}

TEST_F(BootTest, IsolinuxNeedsItsConfigurationFile) {
  EXPECT_TRUE(MakeImage(MakeIsolinuxTrack({{"ISOLINUX.CFG", "x"}}).get()));
  // The first path has the file in a folder where it does not count. The slash at the end of the
  // second makes isolinux.cfg a folder, which must not pass for the file.
  for (const char* path : {"elsewhere/isolinux.cfg", "isolinux/isolinux.cfg/"}) {
    // Errors of the pass before must not stand in for those of this one.
    VorxClearErrors();
    const testing::AssertionResult made = MakeImage(MakeIsolinuxTrack({{path, ""}}).get());
    EXPECT_FALSE(made);
    EXPECT_TRUE(Mentions(made.message(), {"ISOLINUX 1 File APIIsoCompilation", "isolinux.cfg"}));
  }
}

TEST_F(BootTest, AMissingImageFails) {
  const Track track(VorxCreateIsoTrackEx(nullptr, u"Boot", kPlain));
  // The options are set without a look at the result; what counts is that making the image fails.
  VorxIsoTrackSetBootOptions(track.get(), 0, 0, nullptr, temp_.Path("missing").c_str(), 4, 0);
  EXPECT_FALSE(MakeImage(track.get()));
}

TEST_F(BootTest, WithoutAnImageOneIsMadeFromATree) {
  ISO_ITEM_RECORD* first = MakeRecords({{"first.txt", "1"}}, "first");
  ISO_ITEM_RECORD* second = MakeRecords({{"second.txt", RandomBytes(3000)}}, "second");
  for (const bool shared : {false, true}) {
    // With the shared flag the FAT image holds the first tree, otherwise the second. The ISO file
    // system holds the first in both passes.
    const uint32_t kind = shared ? VORX_ISO_SHARED_FAT_BOOT_IMAGE : VORX_ISO_FAT;
    const ISO_TRACK_DESCRIPTION description{
        .rootItem = first, .secondRootItem = second, .name = "Boot", .flags = kPlain | kind};
    const Track track(VorxCreateIsoTrackEx(nullptr, &description, VORX_ISO_USE_DESCRIPTION));
    VorxIsoTrackSetBootOptions(track.get(), VORX_BOOT_FLOPPY_1440, 0, nullptr, nullptr, 1, 0x7C0);
    ASSERT_TRUE(MakeImage(track.get()));

    ExtractWithXorriso();
    // 7zz puts boot images in a folder whose name has square brackets, which the shell would read
    // as a character class, so ?BOOT? matches them. What the pass before left in boot and fat is
    // removed first.
    Run("diff -r first out && rm -rf boot fat && mkdir fat && 7zz x -oboot image && "
        "mcopy -s -i boot/?BOOT?/*.img '::*' fat && diff -r fat " +
        std::string(shared ? "first" : "second"));

    // Without emulation it is for EFI, which mounts the sectors that the entry names.
    VorxIsoTrackSetBootOptions(track.get(), VORX_BOOT_NO_EMULATION, VORX_BOOT_PLATFORM_EFI, nullptr,
                               nullptr, 4, 0);
    ASSERT_TRUE(MakeImage(track.get()));
    // The FAT image's own boot sector says how large it is.
    const std::string report = Run("xorriso -indev image -report_el_torito plain 2>/dev/null");
    // Field 13 of the line is the image's address in blocks of 2048 bytes; the field before it is
    // the sector count that is checked below.
    const std::string block = Run("echo " + Quote(report) + " | awk '/boot img/ { print $13 }'");
    // The boot sector has its 16-bit sector count at offset 19, which is 0 if the count stands in
    // the 32 bits at offset 32, and the bytes per sector at offset 11. The entry counts units of
    // 512 bytes: 720 sectors of 2048 bytes would give 2880.
    const std::string sectors =
        Run("python3 -c \"import struct; d = open('image', 'rb').read()[" +
            std::to_string(std::stoi(block) * 2048) +
            ":][:512]; print(((struct.unpack_from('<H', d, 19)[0] or "
            "struct.unpack_from('<I', d, 32)[0]) * struct.unpack_from('<H', d, 11)[0]) // 512, "
            "end='')\"");
    EXPECT_TRUE(Mentions(report, {"UEFI y none 0x0000 0x00 " + sectors})) << sectors;
  }
}

}  // namespace
}  // namespace vorx::test
