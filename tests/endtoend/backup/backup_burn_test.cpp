// Backups through VorxBurn, with a disk of the test's own.
#include <gtest/gtest.h>

#include "tests/support/library_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/test_disk.h"
#include "vorx/block_devices.h"

namespace vorx::test {
namespace {

constexpr char kSmallDisc[] = "cd-r:18000";

class BackupBurn : public LibraryTest {
 protected:
  int32_t Burn(VORX_DEVICE_HANDLE device, uint32_t kind, VORX_PROGRESS* progress = nullptr) {
    const VORX_WRITE_BACKUP record = {.kind = kind,
                                      .access = static_cast<IVorxFileSystemBlockAccess*>(&disk_),
                                      .partition = -1,
                                      .media = VORX_MEDIA_CD};
    return VorxBurn(device, VORX_FORMAT_BACKUP, &record, VORX_BURN_WRITE, 0, progress);
  }

  TestDisk disk_{40 << 11, 512};  // 40 MiB
};

TEST_F(BackupBurn, TheLibraryHasNoHardDisksOfItsOwn) {
  EXPECT_EQ(VorxGetNumHarddisks(), 0);
  for (const int32_t mode : {0, 1, 2, 3, 4}) EXPECT_EQ(VorxCreateHarddiskAccess(0, mode), nullptr);
}

TEST_F(BackupBurn, AnAbortEndsTheBackupAsAborted) {
  SimulatedDrive drive(kSmallDisc);
  drive.StackBlanks({kSmallDisc});
  const VORX_DEVICE_HANDLE device = OpenDrive(drive.letter());
  ASSERT_NE(device, nullptr);
  int percents = 0;
  VORX_PROGRESS progress = {
      .on_percent = [](void* count, uint32_t) -> VORX_BOOL {
        return ++*static_cast<int*>(count) > 3;
      },
      .is_aborted = [](void* count) -> VORX_BOOL { return *static_cast<int*>(count) > 3; },
      .user_data = &percents};
  EXPECT_EQ(Burn(device, VORX_BACKUP_SECTORS, &progress), VORX_BURN_ABORTED) << Errors();
  VorxCloseDevice(device);
}

// The engine asks for a disc with room, which nobody puts in.
TEST_F(BackupBurn, ALaterDiscWithTooLittleRoomEndsTheBackupUnwritten) {
  SimulatedDrive drive(kSmallDisc);
  drive.StackBlanks({"cd-r:3000"});
  const VORX_DEVICE_HANDLE device = OpenDrive(drive.letter());
  ASSERT_NE(device, nullptr);
  std::vector<intptr_t> waits;
  on_dialog_ = [&](int32_t request, intptr_t data, intptr_t) -> int32_t {
    if (request == VORX_DIALOG_WAIT_FOR_DISC && data != VORX_WAIT_ACCESSING_DISC) {
      waits.push_back(data);
    }
    return VORX_ANSWER_DEFAULT;
  };
  on_idle_ = [&] { return !waits.empty(); };
  EXPECT_NE(Burn(device, VORX_BACKUP_SECTORS), VORX_BURN_OK);
  EXPECT_NE(std::ranges::find(waits, VORX_WAIT_NOT_ENOUGH_SPACE), waits.end());
  VorxCloseDevice(device);
}

TEST_F(BackupBurn, BackupsFileByFileAreNotMadeYet) {
  SimulatedDrive drive(kSmallDisc);
  const VORX_DEVICE_HANDLE device = OpenDrive(drive.letter());
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(Burn(device, VORX_BACKUP_FILES), VORX_BURN_FAILED);
  const std::string log = TakeText(VorxGetErrorLog());
  EXPECT_NE(log.find("file by file"), std::string::npos) << log;
  VorxCloseDevice(device);
}

}  // namespace
}  // namespace vorx::test
