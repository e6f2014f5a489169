// A FAT image given to the example program's --boot option, in an emulated PC with EFI firmware.
#include "tests/endtoend/file_systems/burn_folder_fixture.h"

namespace vorx::test {
namespace {

// The firmware's shell runs startup.nsh from the first FAT volume that it finds, and the script
// ends the machine. The firmware mounts only the sectors that the boot entry names.
TEST_F(BurnFolderTest, AFatImageWithoutEmulationBootsWithEfiFirmware) {
  temp_.Write("startup.nsh", "echo EFI-BOOTED-FROM-THE-DISC\r\nreset -s\r\n");
  temp_.Write("in/file", "content");
  Run("mkfs.fat -C efi.img 2880 >/dev/null && mcopy -i efi.img startup.nsh ::/ && "
      "cp /usr/share/OVMF/OVMF_VARS.fd vars.fd");
  ASSERT_TRUE(Burned(kImageRecorder, "--boot " + At("efi.img")));
  EXPECT_TRUE(Mentions(Run("xorriso -indev disc.iso -report_el_torito plain"),
                       {"BIOS y none 0x07c0 0x00 5760"}));

  const std::string serial =
      Run("timeout 120 qemu-system-x86_64 -display none -nic none -no-reboot -serial stdio "
          "-drive if=pflash,format=raw,readonly=on,file=/usr/share/OVMF/OVMF_CODE.fd "
          "-drive if=pflash,format=raw,file=vars.fd -cdrom disc.iso </dev/null | tr -d '\\033'");
  EXPECT_TRUE(Mentions(serial, {"EFI-BOOTED-FROM-THE-DISC"}));
}

}  // namespace
}  // namespace vorx::test
