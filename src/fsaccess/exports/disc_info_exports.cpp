#include "core/devices/device_handle.h"
#include "core/discs/disc_info.h"
#include "core/export_guard.h"
#include "vorx/devices.h"

using namespace vorx;

VORX_DISC_INFO* VorxGetCDInfo(VORX_DEVICE_HANDLE device, uint32_t flags) {
  return GuardExport(nullptr, [&]() -> VORX_DISC_INFO* {
    if (BeginDeviceCall(device) == nullptr) return nullptr;
    return ReadDiscInfo(*FromHandle(device), flags).release();
  });
}
