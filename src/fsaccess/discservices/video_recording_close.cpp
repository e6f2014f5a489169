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
constexpr uint32_t kPercent = VideoRecordingProgress::kPercent;
constexpr uint32_t kStarted = 0;
constexpr uint32_t kPrepared = 2;

namespace line {
constexpr int32_t kNoDevice = 330;
constexpr int32_t kNoDriver = 342;
constexpr int32_t kNotLocked = 353;
constexpr int32_t kNoDiscInfo = 400;
constexpr int32_t kNoSession = 407;
constexpr int32_t kClosed = 452;
constexpr int32_t kNotClosed = 456;
}  // namespace line

std::atomic<bool> hd_dvd_mode{false};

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

bool RunClose(CRecorderInfo& device, CDRDriver& driver, bool finalize,
              VideoRecordingProgress& progress) {
  const std::chrono::milliseconds duration = ExpectedDuration(driver, finalize);
  driver.SetTimeout(kBlockAccessTimeout);
  const std::unique_ptr<CTrackInfo> disc = device.GetDiscInfo();
  if (!disc) {
    AddVideoRecordingError(u"[VorxDVDMRWVRFinalizeDisc] VorxGetCDInfo call faild!",
                           line::kNoDiscInfo);
    return false;
  }
  if (FindLastSession(*disc) < 0) {
    AddVideoRecordingError(
        u"[VorxDVDMRWVRFinalizeDisc Error] VorxDVDMRWVR_FindLastSession returned -1!",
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
    AddVideoRecordingError(u"[VorxDVDMRWVRFinalizeDisc Error] CloseSessionPerformStep ok!",
                           line::kClosed);
  } else {
    AddVideoRecordingError(u"[VorxDVDMRWVRFinalizeDisc Error] CloseSessionPerformStep failed!",
                           line::kNotClosed);
  }
  progress.Report(kPercent);
  return closed;
}

}  // namespace

bool VideoRecordingProgress::SetProgress(uint32_t done, uint32_t total) {
  if (!callback_ || total == 0) return false;
  const uint64_t percent = uint64_t{std::min(done, total)} * kPercent / total;
  return callback_(user_, static_cast<int32_t>(percent)) != 0;
}

void AddVideoRecordingError(std::u16string_view text, int32_t source_line) {
  ERRAdd(CTextError(text, kSource, source_line, /*detail_only=*/false, {}, /*fatal=*/true,
                    ErrorIcon::Hand));
}

void SelectHdDvdVideoRecording() { hd_dvd_mode = true; }
bool IsHdDvdVideoRecording() { return hd_dvd_mode; }

bool FinalizeVideoRecordingDisc(CRecorderInfo* device, bool finalize,
                                VORX_VR_PROGRESS_CALLBACK callback, intptr_t user) {
  if (!device) {
    AddVideoRecordingError(u"[VorxDVDMRWVRFinalizeDisc Error] Invalid device handle!",
                           line::kNoDevice);
    return false;
  }
  VideoRecordingProgress progress(callback, user);
  progress.Report(kStarted);
  CDRDriver* driver = device->GetDriver();
  if (!driver) {
    AddVideoRecordingError(u"[VorxDVDMRWVRFinalizeDisc Error] pRecorder->GetDrive() call faild!",
                           line::kNoDriver);
    return false;
  }
  DrvLockHelper lock(driver, {.lock_medium = true});
  if (!lock.ok()) {
    AddVideoRecordingError(u"[VorxDVDMRWVRFinalizeDisc Error] Could not lock the drive!",
                           line::kNotLocked);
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
