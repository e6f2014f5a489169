#include "core/devices/device_handle.h"
#include "core/discs/disc_info.h"
#include "core/export_guard.h"
#include "fsaccess/probes/disc_contents.h"
#include "vorx/devices.h"

using namespace vorx;

VORX_DISC_INFO* VorxGetCDInfo(VORX_DEVICE_HANDLE device, uint32_t flags) {
  return GuardExport(nullptr, [&]() -> VORX_DISC_INFO* {
    if (BeginDeviceCall(device) == nullptr) return nullptr;
    return ReadDiscInfo(*FromHandle(device), flags, ReadFileSystemBits).release();
  });
}

VORX_VMS_INFO* VorxGetVMSInfo(VORX_DEVICE_HANDLE device) {
  return GuardExport(nullptr, [&]() -> VORX_VMS_INFO* {
    if (BeginDeviceCall(device) == nullptr) return nullptr;
    return ReadVirtualSessionInfo(*FromHandle(device)).release();
  });
}
