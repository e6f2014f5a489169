#include "fsaccess/discservices/temporary_vmgi.h"

#include <vector>

#include "core/api/vorx_api.h"
#include "core/devices/recorder_info.h"
#include "core/locking/lock_helpers.h"
#include "fsaccess/blockaccess/block_access_stack.h"
#include "fsaccess/blockaccess/blocks.h"
#include "fsaccess/blockaccess/drive/session_step.h"

namespace vorx {
namespace {

// The media that the services take, and how. Write-once media get their start reserved, those that
// can be overwritten get it rewritten.
constexpr DISC_MEDIA_TYPE kReservingMedia = DISC_MEDIA_TYPE::DVD_M_R | DISC_MEDIA_TYPE::DVD_M_R9;
constexpr DISC_MEDIA_TYPE kRewritingMedia = DISC_MEDIA_TYPE::DVD_M_RW;

constexpr uint32_t kTemporaryArea = 12272;  // blocks; the video manager ends there
constexpr uint64_t kClearedBlocks = 12288;  // what preparing a rewritable disc zeroes
constexpr uint64_t kClearRun = 16;          // blocks
constexpr uint32_t kQuickFormat = 0x15;     // FORMAT UNIT's quick format of a DVD-RW

namespace percent {
constexpr uint32_t kStarted = 0;
constexpr uint32_t kReserving = 35;
constexpr uint32_t kReserved = 99;
constexpr uint32_t kFormatting = 15;
constexpr uint32_t kFormatted = 40;
constexpr uint32_t kClearing = 50;
constexpr uint32_t kDone = 100;
}  // namespace percent

class Progress {
 public:
  explicit Progress(const VORX_PROGRESS* record)
      : callback_(record ? record->on_percent : nullptr),
        user_(record ? record->user_data : nullptr) {}
  void Report(uint32_t percent) const {
    if (callback_) callback_(user_, percent);
  }

 private:
  decltype(VORX_PROGRESS::on_percent) callback_;
  void* user_;
};

DISC_MEDIA_TYPE MediaInDrive(CDRDriver& driver) {
  MediumTypes types;
  return driver.GetMediumTypes(types) == DriveError::Ok ? types.in_drive : DISC_MEDIA_TYPE::NONE;
}

bool Reserve(CDRDriver& driver, const Progress& progress) {
  progress.Report(percent::kReserving);
  const bool reserved =
      driver.SetProperty(DriveProperty::ReserveTrack, kTemporaryArea) == DriveError::Ok &&
      driver.SetTimeout(kBlockAccessTimeout) == DriveError::Ok;
  progress.Report(percent::kReserved);
  return reserved;
}

bool ClearStart(IVorxFileSystemBlockAccess& access, const Progress& progress) {
  const std::vector<uint8_t> zeros(BytesOf(kClearRun, kDiscBlockSize));
  for (uint64_t block = 0; block < kClearedBlocks; block += kClearRun) {
    progress.Report(percent::kClearing +
                    static_cast<uint32_t>(block * percent::kClearing / kClearedBlocks));
    uint64_t done = 0;
    const FSResult result = access.WriteDirect(zeros.data(), block, kClearRun, &done);
    if (result != FSResult::Ok || done != kClearRun) return false;
  }
  // The last run may only be staged.
  return access.Flush() == FSResult::Ok;
}

bool FormatAndClear(CRecorderInfo& device, CDRDriver& driver, const Progress& progress) {
  progress.Report(percent::kFormatting);
  const DriveError formatted = CloseSessionPerformStep(driver, TaskKind::Format, kQuickFormat);
  progress.Report(percent::kFormatted);
  if (formatted != DriveError::Ok) return false;
  VorxPtr<IVorxFileSystemBlockAccess> access =
      CreateDeviceBlockAccess(&device, BlockAccessMode::Write);
  progress.Report(percent::kClearing);
  return access && ClearStart(*access, progress);
}

}  // namespace

bool PrepareTemporaryVmgiMedium(CRecorderInfo* device, const VORX_PROGRESS* record) {
  CDRDriver* driver = device ? device->GetDriver() : nullptr;
  if (!driver) return false;
  const Progress progress(record);
  progress.Report(percent::kStarted);
  DrvLockHelper lock(driver, {.lock_medium = true});
  if (!lock.ok()) {
    GetVorxAPI().SetLastDriveError(lock.result());
    return false;
  }
  const DISC_MEDIA_TYPE media = MediaInDrive(*driver);
  bool prepared = false;
  if (HasAny(media, kReservingMedia)) {
    prepared = Reserve(*driver, progress);
  } else if (HasAny(media, kRewritingMedia)) {
    prepared = FormatAndClear(*device, *driver, progress);
  }
  progress.Report(percent::kDone);
  return prepared;
}

}  // namespace vorx
