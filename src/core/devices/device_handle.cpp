/*
 * Turns a caller's handle into a driver and a driver's answer into the interface's state value,
 * keeping the last drive error up to date on the way, and asks drives whether they are ready.
 */
#include "core/devices/device_handle.h"

#include "core/api/vorx_api.h"
#include "core/errors/error_texts.h"

namespace vorx {

CDRDriver* BeginDeviceCall(VORX_DEVICE_HANDLE handle) {
  CDRDriver* driver = handle != nullptr ? FromHandle(handle)->GetDriver() : nullptr;
  GetVorxAPI().SetLastDriveError(driver != nullptr ? DriveError::Ok : DriveError::NoDrive);
  return driver;
}

int32_t KeepDriveResult(DriveError error) {
  if (error != DriveError::Ok) GetVorxAPI().SetLastDriveError(error);
  return ToDeviceState(error);
}

DriveError AskReadiness(CDRDriver& driver) {
  const DriveError error = driver.TestUnitReady();
  // Only MediumChanged earns a second question, whose answer stands whatever it is.
  return error == DriveError::MediumChanged ? driver.TestUnitReady() : error;
}

DriveError WaitForDeviceReady(CRecorderInfo* recorder) {
  constexpr int32_t kTimeout = 30000;
  CDRDriver* driver = recorder != nullptr ? recorder->GetDriver() : nullptr;
  if (driver == nullptr) return DriveError::NoDrive;

  // The first failure may only be the news that the disc was changed.
  DriveError error = driver->TestUnitReady();
  if (error != DriveError::Ok) error = driver->TestUnitReady();
  // An empty drive is answered at once, since waiting would bring no disc.
  return IsNoMedium(error) ? error : driver->WaitUnitReady(kTimeout);
}

}  // namespace vorx
