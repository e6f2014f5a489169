#include "fsaccess/discservices/video_recording_close.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "contracts/file_system/extension_collector.h"
#include "core/api/vorx_api.h"
#include "core/devices/recorder_info.h"
#include "core/locking/lock_helpers.h"
#include "fsaccess/blockaccess/block_access_stack.h"
#include "fsaccess/blockaccess/drive/session_step.h"
#include "fsaccess/drivers/driver_loader.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"
#include "vorx/volume_extensions.h"

namespace vorx {
namespace {

constexpr char16_t kSource[] = u"VorxDVDMVR";
constexpr int32_t kDefaultSpeed = 1385;         // kB/s
constexpr int32_t kHdDvdDefaultSpeed = 4568;    // kB/s
constexpr int64_t kFinalizeKilobytes = 954944;  // what the drive writes to finalize
constexpr int64_t kCloseKilobytes = 83100;      // and to close the session only
constexpr uint32_t kPercent = 100;
constexpr uint32_t kStarted = 0;
constexpr uint32_t kPrepared = 2;

// Unfinalizing.
constexpr uint32_t kFormatted = 1;
constexpr uint32_t kAccessMade = 2;
constexpr uint32_t kFileSystemRead = 5;

namespace line {
constexpr int32_t kNoDevice = 330;
constexpr int32_t kNoDriver = 342;
constexpr int32_t kNotLocked = 353;
constexpr int32_t kNoDiscInfo = 400;
constexpr int32_t kNoSession = 407;
constexpr int32_t kClosed = 452;
constexpr int32_t kNotClosed = 456;
constexpr int32_t kReopenNoDriver = 672;
constexpr int32_t kReopenNotLocked = 683;
constexpr int32_t kReopenNoDiscInfo = 692;
constexpr int32_t kReopenFailed = 905;
}  // namespace line

std::atomic<bool> hd_dvd_mode{false};

void AddError(std::u16string_view text, int32_t source_line) {
  ERRAdd(CTextError(text, kSource, source_line, /*detail_only=*/false, {}, /*fatal=*/true,
                    ErrorIcon::Hand));
}

// Passes the task runner's progress on to the caller as a percentage.
class ProxyProgress final : public CAbstractUnspecProgress {
 public:
  ProxyProgress(VORX_VR_PROGRESS_CALLBACK callback, intptr_t user)
      : callback_(callback), user_(user) {}

  void Idle() override {}
  bool SetProgress(uint32_t done, uint32_t total) override {
    if (!callback_ || total == 0) return false;
    const uint64_t percent = uint64_t{std::min(done, total)} * kPercent / total;
    return callback_(user_, static_cast<int32_t>(percent)) != 0;
  }
  void Report(uint32_t percent) { SetProgress(percent, kPercent); }

 private:
  VORX_VR_PROGRESS_CALLBACK callback_;
  intptr_t user_;
};

// The highest session number among the disc's tracks; -1 without tracks.
int32_t FindLastSession(const CTrackInfo& disc) {
  int32_t last = -1;
  for (int32_t index = 0; index < disc.GetTrackCount(); ++index)
    last = std::max(last, disc.GetTrackSession(index));
  return last;
}

std::chrono::milliseconds ExpectedDuration(CDRDriver& driver, bool finalize) {
  int32_t speed = IsHdDvdVideoRecording() ? kHdDvdDefaultSpeed : kDefaultSpeed;
  const int32_t defaults = speed;
  driver.QueryProperty(DriveProperty::ActualWriteSpeed, &speed);
  if (speed <= 0) speed = defaults;
  const int64_t kilobytes = finalize ? kFinalizeKilobytes : kCloseKilobytes;
  return std::chrono::seconds(kilobytes / speed);
}

bool RunClose(CRecorderInfo& device, CDRDriver& driver, bool finalize, ProxyProgress& progress) {
  const std::chrono::milliseconds duration = ExpectedDuration(driver, finalize);
  driver.SetTimeout(kBlockAccessTimeout);
  const std::unique_ptr<CTrackInfo> disc = device.GetDiscInfo();
  if (!disc) {
    AddError(u"[VorxDVDMRWVRFinalizeDisc] VorxGetCDInfo call faild!", line::kNoDiscInfo);
    return false;
  }
  if (FindLastSession(*disc) < 0) {
    AddError(u"[VorxDVDMRWVRFinalizeDisc Error] VorxDVDMRWVR_FindLastSession returned -1!",
             line::kNoSession);
    return false;
  }
  progress.Report(kPrepared);
  CTaskActionArray tasks{.expected_duration = duration, .progress = &progress};
  tasks.actions.push_back({.kind = finalize ? TaskKind::CloseDisc : TaskKind::CloseSession,
                           .driver = &driver,
                           .name = u"Close Session"});
  ExecuteActions(tasks);
  const bool closed = tasks.actions.front().result == DriveError::Ok;
  if (closed) {
    AddError(u"[VorxDVDMRWVRFinalizeDisc Error] CloseSessionPerformStep ok!", line::kClosed);
  } else {
    AddError(u"[VorxDVDMRWVRFinalizeDisc Error] CloseSessionPerformStep failed!", line::kNotClosed);
  }
  progress.Report(kPercent);
  return closed;
}

// Whether the UDF volume of track 0 can simply go on growing; the reason goes to the error list
// when not.
bool CanGrowInPlace(CRecorderInfo& device, ProxyProgress& progress) {
  const auto fail = [](std::u16string_view text) {
    AddError(text, line::kReopenFailed);
    return false;
  };
  VorxPtr<IVorxFileSystemBlockAccess> access =
      CreateDeviceBlockAccess(&device, BlockAccessMode::Write);
  if (!access) return fail(u"Can't create block access object!");
  progress.Report(kAccessMade);
  const VorxPtr<IVorxMediumDriver> driver =
      CreateDriverWrapFromDll(HeldAccess(*access), 0, kUdfImportModule);
  if (!driver) return fail(u"Can't create file system driver on orginal disk!");
  progress.Report(kFileSystemRead);
  VorxPtr<IVorxFileSystemVolume> volume;
  for (int32_t index = 0; !volume && index < driver->GetVolumeCount(); ++index) {
    volume.reset(driver->GetVolume(index));
    if (volume && volume->GetType() != VorxFSVolumeType::UDF) volume.reset();
  }
  if (!volume) return fail(u"Can't find UDF volume on orginal disk!");
  const auto* udf = FindExtensionOf<IVorxFSVolumeExtUDF>(*volume);
  if (!udf) return fail(u"Can't get IVorxFSVolumeExtUDF extension!");
  if (access->GetTrackCount() < 1)
    return fail(u"Physical disc layout does not show at least one partition!");
  // Rebuilding the file system elsewhere would need a driver that edits a UDF volume in place,
  // which none of the supplied ones does.
  if (driver->GetVolumeCount() != 1 || udf->GetSpaceBitmapSize(0) == 0) {
    return fail(u"The UDF file system would have to be rebuilt, which is not supported.");
  }
  // However much room is left behind the partition, the drive's quick grow was all there is to
  // do: no supplied driver has anything of its own to add for a volume that keeps a bitmap.
  return true;
}

bool RunReopen(CRecorderInfo& device, CDRDriver& driver, ProxyProgress& progress) {
  const std::unique_ptr<CTrackInfo> disc = device.GetDiscInfo();
  if (!disc) {
    AddError(u"[VorxDVDMRWVRUnFinalizeDisc Error] VorxGetCDInfo call faild!",
             line::kReopenNoDiscInfo);
    return false;
  }
  progress.Report(kStarted);
  driver.RunFormatCommand(kDvdRwQuickGrow);
  progress.Report(kFormatted);
  return CanGrowInPlace(device, progress);
}

}  // namespace

bool UnfinalizeVideoRecordingDisc(CRecorderInfo* device, VORX_VR_PROGRESS_CALLBACK callback,
                                  intptr_t user) {
  if (!device) return false;
  CDRDriver* driver = device->GetDriver();
  if (!driver) {
    AddError(u"[VorxDVDMRWVRUnFinalizeDisc Error] pRecorder->GetDrive() call faild!",
             line::kReopenNoDriver);
    return false;
  }
  DrvLockHelper lock(driver, {.lock_medium = true});
  if (!lock.ok()) {
    AddError(u"[VorxDVDMRWVRUnFinalizeDisc Error] Could not lock the drive!",
             line::kReopenNotLocked);
    GetVorxAPI().SetLastDriveError(lock.result());
    return false;
  }
  ProxyProgress progress(callback, user);
  const bool reopened = RunReopen(*device, *driver, progress);
  progress.Report(kPercent);
  if (reopened) ERRClearErrors();
  return reopened;
}

void SelectHdDvdVideoRecording() { hd_dvd_mode = true; }
bool IsHdDvdVideoRecording() { return hd_dvd_mode; }

bool FinalizeVideoRecordingDisc(CRecorderInfo* device, bool finalize,
                                VORX_VR_PROGRESS_CALLBACK callback, intptr_t user) {
  if (!device) {
    AddError(u"[VorxDVDMRWVRFinalizeDisc Error] Invalid device handle!", line::kNoDevice);
    return false;
  }
  ProxyProgress progress(callback, user);
  progress.Report(kStarted);
  CDRDriver* driver = device->GetDriver();
  if (!driver) {
    AddError(u"[VorxDVDMRWVRFinalizeDisc Error] pRecorder->GetDrive() call faild!",
             line::kNoDriver);
    return false;
  }
  DrvLockHelper lock(driver, {.lock_medium = true});
  if (!lock.ok()) {
    AddError(u"[VorxDVDMRWVRFinalizeDisc Error] Could not lock the drive!", line::kNotLocked);
    GetVorxAPI().SetLastDriveError(lock.result());
    return false;
  }
  const bool closed = RunClose(*device, *driver, finalize, progress);
  if (closed) ERRClearErrors();
  return closed;
}

bool IsVideoRecordingDiscFinalized(CRecorderInfo* device) {
  if (!device || !device->GetDriver()) return false;
  const std::unique_ptr<CTrackInfo> disc = device->GetDiscInfo();
  const int32_t last = disc ? FindLastSession(*disc) : -1;
  return last > 0 && disc->GetSessionStatus(last - 1) == SessionStatus::Closed;
}

}  // namespace vorx
