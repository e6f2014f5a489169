/*
 * Covers what can be asked of or done to a drive apart from its disc's contents: speeds, options,
 * readiness, tray and status. Most calls begin with BeginDeviceCall, and some record the outcome
 * through KeepDriveResult as the last drive error. The two readiness questions go through
 * AskQuietly instead, so that polling does not hide an earlier error. Speeds and option values are
 * returned as tracked blocks that the caller frees.
 */
#include <algorithm>

#include "core/devices/device_handle.h"
#include "core/devices/speed_info.h"
#include "core/errors/error_texts.h"
#include "core/export_guard.h"
#include "core/operations/device_options.h"
#include "core/operations/drive_operations.h"
#include "core/tracked_memory.h"
#include "vorx/devices.h"

using namespace vorx;

namespace {

// For questions that are polled: they leave the error list and the last drive error as they are.
template <typename Question>
int32_t AskQuietly(VORX_DEVICE_HANDLE device, Question question) {
  return GuardExport(VORX_DEVICE_ERROR, [&]() -> int32_t {
    // Must stand before the question, whose traces it takes back on leaving the scope. If the
    // question throws, this object is destroyed before the guard's handler runs, so the entry for
    // the exception itself is added afterwards and stays.
    const ScopedErrorRollback quiet;
    CDRDriver* driver = device != nullptr ? FromHandle(device)->GetDriver() : nullptr;
    return driver != nullptr ? ToDeviceState(question(*driver)) : VORX_DEVICE_NOT_AVAILABLE;
  });
}

}  // namespace

VORX_SPEED_INFO* VorxGetAvailableSpeeds(VORX_DEVICE_HANDLE device, int32_t access,
                                        VORX_MEDIA_TYPE media) {
  return GuardExport(nullptr, [&]() -> VORX_SPEED_INFO* {
    CDRDriver* driver = BeginDeviceCall(device);
    // Tests the device and not the driver: a null device gives null, but a device without a driver
    // still gets a record, with no speeds filled in.
    if (device == nullptr) return nullptr;
    auto info = MakeTracked<VORX_SPEED_INFO>(u"VorxGetAvailableSpeeds");
    if (driver != nullptr) {
      // Readiness is recorded but decides nothing; the speeds are asked for even when the drive is
      // not ready. Any access other than VORX_ACCESS_WRITE counts as reading, and no medium counts
      // as CD.
      KeepDriveResult(AskReadiness(*driver));
      *info = GetAvailableSpeeds(*FromHandle(device),
                                 access == VORX_ACCESS_WRITE ? SpeedKind::Write : SpeedKind::Read,
                                 media != VORX_MEDIA_NONE ? media : VORX_MEDIA_CD);
    }
    return info.release();
  });
}

int32_t VorxSetDeviceOption(VORX_DEVICE_HANDLE device, int32_t option, const int32_t* value) {
  return GuardExport(VORX_DEVICE_ERROR, [&]() -> int32_t {
    CDRDriver* driver = BeginDeviceCall(device);
    if (driver == nullptr) return VORX_DEVICE_NOT_AVAILABLE;
    // A null pointer becomes an empty optional, which keeps "no value" distinct from a value of 0.
    return SetDeviceOption(*driver, option,
                           value != nullptr ? std::optional(*value) : std::nullopt);
  });
}

int32_t* VorxGetDeviceOption(VORX_DEVICE_HANDLE device, int32_t option) {
  return GuardExport(nullptr, [&]() -> int32_t* {
    CDRDriver* driver = BeginDeviceCall(device);
    const auto value = driver != nullptr ? GetDeviceOption(*driver, option) : std::nullopt;
    // Null stands both for a missing driver and for an option that has no value.
    if (!value) return nullptr;
    auto answer = MakeTracked<int32_t>(u"VorxGetDeviceOption");
    *answer = *value;
    return answer.release();
  });
}

int32_t VorxIsDeviceReady(VORX_DEVICE_HANDLE device) { return AskQuietly(device, AskReadiness); }

int32_t VorxWaitForDeviceReady(VORX_DEVICE_HANDLE device, uint32_t milliseconds) {
  return AskQuietly(device, [&](CDRDriver& driver) {
    // Limits the wait to what a signed 32-bit number holds: 0xFFFFFFFF becomes 2147483647
    // milliseconds, about 24.8 days, where a plain conversion would give -1.
    return driver.WaitUnitReady(std::min<uint32_t>(milliseconds, INT32_MAX));
  });
}

int32_t VorxEjectLoadCD(VORX_DEVICE_HANDLE device, VORX_BOOL eject) {
  return GuardExport(VORX_DEVICE_ERROR, [&]() -> int32_t {
    CDRDriver* driver = BeginDeviceCall(device);
    if (driver == nullptr) return VORX_DEVICE_NOT_AVAILABLE;
    // Any value but 0 ejects. Both directions end in KeepDriveResult, which supplies the answer.
    return KeepDriveResult(eject ? EjectDisc(*driver) : driver->Load(/*immediate=*/false));
  });
}

int32_t VorxGetDriveStatus(VORX_DEVICE_HANDLE device) {
  // The same status serves for a missing driver and for an exception; only the error list tells
  // them apart.
  return GuardExport(VORX_DRIVE_STATUS_NO_DRIVE, [&]() -> int32_t {
    CDRDriver* driver = BeginDeviceCall(device);
    return driver != nullptr ? GetDriveStatus(*driver) : VORX_DRIVE_STATUS_NO_DRIVE;
  });
}
