// The device record of callers older than 5.5.5.5.
#pragma once

#include "core/versions/interface_version.h"
#include "vorx/devices.h"

namespace vorx {

inline bool CallerUsesOldDeviceInfo() { return ExpectedVersion() < InterfaceVersion(5, 5, 5, 5); }

// `info` must hold the short form of the adapter's name. A speed list that is too long keeps its
// fastest speed in the last place.
VORX_OLD_DEVICE_INFO ConvertDeviceInfoToOld(const VORX_DEVICE_INFO& info);

// Trusts neither the record's counts nor its terminators.
VORX_DEVICE_INFO ConvertDeviceInfoFromOld(const VORX_OLD_DEVICE_INFO& old);

}  // namespace vorx
