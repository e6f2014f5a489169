#pragma once

#include <cstdint>
#include <string>

#include "contracts/drive/drive_driver.h"
#include "core/devices/speeds.h"

namespace vorx {

// "48x (7,200 KB/s)", or only the second part below 1x. With a driver, -1 and kMaxSpeed stand for
// its current speed, and a base speed of 0 for that of its medium.
std::u16string FormatWriteSpeed(CDRDriver* driver, int64_t speed, int32_t base_speed);

}  // namespace vorx
