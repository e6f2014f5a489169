// The records that describe a drive to the caller.
#pragma once

#include "core/devices/recorder_info.h"
#include "vorx/devices.h"

namespace vorx {

// `flags` are VORX_LIST_ bits. `tag` names the exported function, for the long adapter name.
VORX_DEVICE_INFO DescribeDevice(CRecorderInfo& recorder, VORX_MEDIA_TYPE media, uint32_t flags,
                                const char16_t* tag);

// Reads anew the fields that can change while a drive stays attached.
void UpdateDeviceInfo(VORX_DEVICE_INFO& info, CRecorderInfo& recorder, VORX_MEDIA_TYPE media);

VORX_EXTENDED_DEVICE_INFO DescribeDriver(CDRDriver& driver);

// Whether the drive reports MMC's feature "DVD CPRM".
bool HasCprmFeature(CDRDriver& driver);

}  // namespace vorx
