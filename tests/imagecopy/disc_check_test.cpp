// The backup's own check of a written disc.
#include <gtest/gtest.h>

#include "burn/job/burn_cd.h"
#include "compilation/data/verify_error.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/progress/api_progress.h"
#include "imagecopy/backup/hard_disk_backup.h"
#include "support/errors/error_list.h"
#include "tests/support/library_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/test_disk.h"

namespace vorx::test {
namespace {

bool ListHolds(VerifyErrorCode code) {
  return std::ranges::count(ERRGetAllErrors(), static_cast<int32_t>(code), &CVorxError::GetError) >
         0;
}

TEST_F(LibraryTest, ABackupDiscIsCheckedAgainstTheDiskItWasMadeOf) {
  SimulatedDrive drive("cd-r:18000");
  TestDisk disk(20000, 512, {}, {{5, 100}, {300, 2}, {9000, 700}});
  for (const uint32_t kind : {VORX_BACKUP_SECTORS, VORX_BACKUP_USED_SECTORS}) {
    SCOPED_TRACE(kind);
    drive.Insert("cd-r:18000");
    CRecorderInfo& recorder = *FromHandle(OpenDrive(drive.letter()));
    GetVorxAPI().SetActiveBurnRecorder(&recorder);
    BurnSettings settings;
    const VORX_WRITE_BACKUP record = {.kind = kind, .access = &disk, .partition = -1};
    std::optional<HardDiskBackup> backup = CreateHarddiskBackupCompilation(record, settings, {});
    ASSERT_TRUE(backup) << Errors();
    ASSERT_EQ(backup->compilation->GetDiscCount(), 1);
    settings.write_speed = kMaxSpeed;
    settings.keep_in_drive = true;
    VORX_PROGRESS record_of_progress{};
    CAPIProgress progress(record_of_progress);
    ASSERT_TRUE(BurnCD(*backup->compilation, settings, progress, nullptr)) << Errors();

    CDRDriver* const recorders[] = {recorder.GetDriver()};
    ERRClearErrors();
    EXPECT_TRUE(backup->compilation->CheckRecorderDiscs(recorders, &progress)) << Errors();

    // A byte of the piece, near its end.
    drive.FlipByte(drive.State().disc.tracks[0].recorded - 200);
    EXPECT_FALSE(backup->compilation->CheckRecorderDiscs(recorders, &progress));
    EXPECT_TRUE(ListHolds(VerifyErrorCode::BlocksDiffer)) << Errors();
    GetVorxAPI().SetActiveBurnRecorder(nullptr);
    ERRClearErrors();
  }
}

}  // namespace
}  // namespace vorx::test
