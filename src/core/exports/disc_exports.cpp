#include "core/devices/device_handle.h"
#include "core/export_guard.h"
#include "core/versions/medium_masks.h"
#include "vorx/devices.h"

using namespace vorx;

VORX_MEDIA_TYPE VorxGetCurrentMediumType(VORX_DEVICE_HANDLE device) {
  return GuardExport(VORX_MEDIA_NONE, [&]() -> VORX_MEDIA_TYPE {
    CDRDriver* driver = BeginDeviceCall(device);
    MediumTypes types;
    if (driver == nullptr || driver->GetMediumTypes(types) != DriveError::Ok) {
      return VORX_MEDIA_NONE;
    }
    return ConvertMediumTypeToAPI(types.in_drive);
  });
}
