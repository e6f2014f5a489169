/*
 * Registers and removes callbacks, either for changes to the set of drives or for the disc or use
 * of one drive. All of them end at the notifications object of the API. The two status functions
 * share WithWatchedDrive, which checks the arguments and reads the device record before their own
 * step runs. A callback travels together with its user data, and removal passes the same pair
 * again.
 */
#include "core/api/vorx_api.h"
#include "core/devices/device_listing.h"
#include "core/export_guard.h"
#include "core/notifications/notifications.h"
#include "vorx/devices.h"

using namespace vorx;

namespace {

// Checks what the two status functions have in common. The image recorder never changes, so there
// is nothing to do for it.
template <typename Action>
int32_t WithWatchedDrive(int32_t watch, const VORX_DEVICE_INFO* device, Action action) {
  return GuardExport(VORX_NOTIFY_UNAVAILABLE, [&]() -> int32_t {
    const bool known = watch == VORX_WATCH_DISC || watch == VORX_WATCH_USE;
    // This comes before the record is read, since the device may be null. It also leaves the
    // actions just two values of watch to tell apart.
    if (!known || device == nullptr) return VORX_NOTIFY_INVALID;
    const VORX_DEVICE_INFO info = ReadDeviceRecord(device);
    // Answers success without running the action, so no callback is kept for an image recorder.
    if (info.capabilities & VORX_CAP_IMAGE_RECORDER) return VORX_NOTIFY_OK;
    return action(GetVorxAPI().notifications(), info);
  });
}

}  // namespace

int32_t VorxRegisterDriveChangeCallback(VORX_DRIVE_CALLBACK callback, void* user_data) {
  return GuardExport(VORX_NOTIFY_UNAVAILABLE, [&]() -> int32_t {
    return GetVorxAPI().notifications().RegisterDriveChange({callback, user_data});
  });
}

int32_t VorxUnregisterDriveChangeCallback(VORX_DRIVE_CALLBACK callback, void* user_data) {
  return GuardExport(VORX_NOTIFY_UNAVAILABLE, [&]() -> int32_t {
    return GetVorxAPI().notifications().UnregisterDriveChange({callback, user_data});
  });
}

int32_t VorxRegisterDriveStatusCallback(int32_t watch, const VORX_DEVICE_INFO* device,
                                        VORX_DRIVE_CALLBACK callback, void* user_data) {
  return WithWatchedDrive(watch, device, [&](CAPINotifications& all, const auto& info) -> int32_t {
    // Discs are watched by the drive's address, its host and target; use is watched by the
    // recorder entry, which has to be looked up first.
    if (watch == VORX_WATCH_DISC) {
      return all.RegisterDiscChange({info.host, info.target}, {callback, user_data});
    }
    return all.RegisterUseChange(FindRecorderForDeviceInfo(info), {callback, user_data});
  });
}

int32_t VorxUnregisterDriveStatusCallback(int32_t watch, const VORX_DEVICE_INFO* device,
                                          VORX_DRIVE_CALLBACK callback, void* user_data) {
  return WithWatchedDrive(watch, device, [&](CAPINotifications& all, const auto& info) -> int32_t {
    if (watch == VORX_WATCH_DISC) {
      all.UnregisterDiscChange({info.host, info.target}, {callback, user_data});
    } else {
      // Removal goes by address in both cases, so it does not depend on the recorder still being
      // found.
      all.UnregisterUseChange({info.host, info.target}, {callback, user_data});
    }
    // The answer is the same whether or not the callback was registered.
    return VORX_NOTIFY_OK;
  });
}
