#include "core/operations/drive_operations.h"

#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/devices/medium_filter.h"
#include "core/locking/lock_helpers.h"
#include "support/scsi/spti.h"
#include "support/threads/clock.h"

namespace vorx {
namespace {

using ValidFor = MediaTypeFilterHelper::ValidFor;

constexpr Milliseconds kSettlingTimeAfterErase{3000};

int32_t SpeedOrFastest(int32_t speed) { return speed != 0 ? speed : kMaxSpeed; }

DriveError AskEraseAbility(CDRDriver& driver) {
  return driver.QueryProperty(DriveProperty::RewritableInfo, nullptr);
}

int32_t StateOfMissingTime(int32_t code) {
  switch (code) {
    case VORX_ERASE_TIME_REFUSED:
    case VORX_ERASE_TIME_UNSUPPORTED: return VORX_DEVICE_NOT_ERASABLE;
    case VORX_ERASE_TIME_NOT_ERASABLE: return VORX_DEVICE_NOT_AVAILABLE;
    case VORX_ERASE_TIME_NOT_READY: return VORX_DEVICE_NO_DISC;
    default: return VORX_DEVICE_ERROR;
  }
}

DriveError EraseWhenReady(CRecorderInfo& recorder, EraseMode mode, int32_t speed) {
  if (const DriveError error = WaitForDeviceReady(&recorder); error != DriveError::Ok) return error;
  CDRDriver& driver = *recorder.GetDriver();
  driver.Reset();
  driver.SetPropertyPtr(DriveProperty::Progress, nullptr);
  const MediaTypeFilterHelper filter(&recorder, ValidFor::Writing);
  return driver.Erase(mode, SpeedOrFastest(speed));
}

void EjectErasedDisc(CDRDriver& driver) {
  if (driver.GetProperty(DriveProperty::ReloadNeeds) & reload_need::kEjectsAfterErase) return;
  GetClock().SleepFor(kSettlingTimeAfterErase);
  driver.LockMedium(false);
  EjectDisc(driver);
}

}  // namespace

DriveError EjectDisc(CDRDriver& driver) {
  if (GetVorxAPI().GetDriveLocker().CheckDriveAvailable(driver)) return DriveError::Ok;
  return driver.Eject(/*immediate=*/false);
}

bool IsDiscErasable(CDRDriver& driver) {
  return driver.GetProperty(DriveProperty::Erasability) &
         (erasability::kFull | erasability::kQuick);
}

int32_t GetDiscErasingTime(CRecorderInfo& recorder, EraseMode mode, int32_t speed) {
  CDRDriver& driver = *recorder.GetDriver();
  const MediaTypeFilterHelper filter(&recorder, ValidFor::Writing);
  if (!IsDiscErasable(driver)) return VORX_ERASE_TIME_NOT_ERASABLE;
  if (KeepDriveResult(AskEraseAbility(driver)) != VORX_DEVICE_OK)
    return VORX_ERASE_TIME_UNSUPPORTED;
  if (KeepDriveResult(WaitForDeviceReady(&recorder)) != VORX_DEVICE_OK) {
    return VORX_ERASE_TIME_NOT_READY;
  }
  if (!driver.IsDiscErasable().value_or(true)) return VORX_ERASE_TIME_REFUSED;
  return driver.GetEraseSeconds(mode, SpeedOrFastest(speed));
}

int32_t EraseDisc(CRecorderInfo& recorder, EraseMode mode, int32_t speed, bool eject) {
  CDRDriver& driver = *recorder.GetDriver();
  if (AskEraseAbility(driver) != DriveError::Ok) return KeepDriveResult(DriveError::NotErasable);

  DrvLockHelper lock(&driver, {.lock_medium = true, .burn_lock = true, .mark_busy = true});
  if (!lock.ok()) return KeepDriveResult(lock.result());
  if (const int32_t time = GetDiscErasingTime(recorder, mode, speed); time < 0) {
    return StateOfMissingTime(time);
  }
  const DriveError result = EraseWhenReady(recorder, mode, speed);
  lock.Unlock();

  if (eject) EjectErasedDisc(driver);
  return KeepDriveResult(result);
}

int32_t GetDriveStatus(CDRDriver& driver) {
  if (!DrvLockHelper(&driver).ok()) return VORX_DRIVE_STATUS_LOCKED;
  const std::string name = driver.GetText(DriveProperty::DeviceName).value_or("");
  if (const auto handle = SPTIGetDeviceHandle(name)) SPTIEnableGlowing(*handle);

  if (EnumerateCdRomAddresses().empty()) return VORX_DRIVE_STATUS_NO_DRIVE;
  return GetVorxAPI().LockDriveList().size() == 0 ? VORX_DRIVE_STATUS_NONE_KNOWN
                                                  : VORX_DRIVE_STATUS_READY;
}

}  // namespace vorx
