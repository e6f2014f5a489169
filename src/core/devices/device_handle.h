// What every function of the interface that takes a device handle begins with.
#pragma once

#include "core/devices/recorder_info.h"
#include "vorx/devices.h"

namespace vorx {

inline CRecorderInfo* FromHandle(VORX_DEVICE_HANDLE handle) {
  return reinterpret_cast<CRecorderInfo*>(handle);
}
inline VORX_DEVICE_HANDLE ToHandle(CRecorderInfo* recorder) {
  return reinterpret_cast<VORX_DEVICE_HANDLE>(recorder);
}

// The device's driver. Clears the last drive error, or sets it to NoDrive and answers null.
CDRDriver* BeginDeviceCall(VORX_DEVICE_HANDLE handle);

// Keeps a failure as the last drive error. Answers the VORX_DEVICE_ value.
int32_t KeepDriveResult(DriveError error);

// Whether the drive is ready now. The news that its disc was changed is no failure.
DriveError AskReadiness(CDRDriver& driver);

// Waits up to half a minute for a drive that is not empty to become ready.
DriveError WaitForDeviceReady(CRecorderInfo* recorder);

}  // namespace vorx
