// The VORX_DEVICE_OPTION_ values of one drive. Both functions keep a driver's failure as the last
// drive error.
#pragma once

#include <cstdint>
#include <optional>

#include "contracts/drive/drive_driver.h"

namespace vorx {

// Answers a VORX_DEVICE_ value.
int32_t SetDeviceOption(CDRDriver& driver, int32_t option, std::optional<int32_t> value);

// None for an option that does not exist or that the drive cannot answer.
std::optional<int32_t> GetDeviceOption(CDRDriver& driver, int32_t option);

}  // namespace vorx
