#pragma once

#include "core/devices/speed_list.h"
#include "vorx/devices.h"

namespace vorx {

// The caller's record of a drive's speeds for `media`. It leaves the driver's filter set to them.
VORX_SPEED_INFO FillSpeedInformation(CDRDriver& driver, SpeedKind kind, VORX_MEDIA_TYPE media);

// Likewise, but with the filter put back. Empty for the image recorder, and for the write speeds of
// a drive that only reads.
VORX_SPEED_INFO GetAvailableSpeeds(CRecorderInfo& recorder, SpeedKind kind, VORX_MEDIA_TYPE media);

// That multiple of the medium's 1x, in KB/s.
int32_t SpeedFactorToSpeed(int32_t multiple, CDRDriver& driver);

}  // namespace vorx
