// Questions and settings that concern all listed drives, or all that one drive offers.
#pragma once

#include <cstdint>

#include "contracts/drive/drive_driver.h"

namespace vorx {

// The value of the setting Recorder/UnknownRecorderShown once the user has been told.
inline constexpr int32_t kUnknownRecorderShown = 1;

void SetMediaTypeFilterOnAllDrives(DISC_MEDIA_TYPE media);

// The listed drives that can write raw blocks with their sub-channels.
int32_t CountDrivesUltraRaw96();

// How many write options the drive has for `media`. With `all`, also those of CD and DVD that do
// not depend on the disc. 0 without a driver.
int32_t CountWriteFeatures(CDRDriver* driver, bool all, DISC_MEDIA_TYPE media);

}  // namespace vorx
