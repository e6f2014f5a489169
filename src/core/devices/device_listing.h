// The caller's list of drives, and the way back from its records to the drives. A record is a
// VORX_DEVICE_INFO, or a VORX_OLD_DEVICE_INFO for a caller of that age.
#pragma once

#include "core/devices/recorder_info.h"
#include "vorx/devices.h"

namespace vorx {

// As VorxGetAvailableDrivesEx.
VORX_DEVICE_LIST* ListDevices(VORX_MEDIA_TYPE media, uint32_t flags);

// A caller's record in the current layout.
VORX_DEVICE_INFO ReadDeviceRecord(const VORX_DEVICE_INFO* record);

// Null when no drive of that name is at the record's address any more.
CRecorderInfo* FindRecorderForDeviceInfo(const VORX_DEVICE_INFO& info);

// As VorxUpdateDeviceInfo.
int32_t UpdateDeviceRecord(VORX_DEVICE_INFO* record, VORX_MEDIA_TYPE media);

}  // namespace vorx
