#pragma once

#include "core/devices/speed_list.h"
#include "vorx/devices.h"

namespace vorx {

// The caller's record of a drive's speeds for `media`. It leaves the driver's filter set to them.
VORX_SPEED_INFO FillSpeedInformation(CDRDriver& driver, SpeedKind kind, VORX_MEDIA_TYPE media);

}  // namespace vorx
