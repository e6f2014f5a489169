#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "contracts/drive/drive_driver.h"

namespace vorx {

struct DeviceAddress {
  int32_t host = 0;  // negative for the image recorder
  int32_t target = 0;

  auto operator<=>(const DeviceAddress&) const = default;
};

DeviceAddress GetDeviceAddress(CDRDriver& driver);

// "CdRom0" for host 1, target 0.
std::string MakeCdRomName(DeviceAddress address);

// 0 for A; -1 for a drive without a letter, and for the image recorder. It asks the system.
int32_t FindDriveLetterIndex(DeviceAddress address);

// The drive list sorts by this much of the display name.
inline constexpr size_t kDisplayNameLimit = 31;

// "E:", or the device name of a drive without a letter, cut to kDisplayNameLimit. Empty for the
// image recorder and for a drive with no address.
std::string GetDriveDisplayName(CDRDriver* driver);

}  // namespace vorx
