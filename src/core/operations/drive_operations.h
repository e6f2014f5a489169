// What a caller can have a drive do, other than burn. The recorder must have a connection.
#pragma once

#include <cstdint>

#include "core/devices/recorder_info.h"

namespace vorx {

// Opens the tray.
DriveError EjectDisc(CDRDriver& driver);

// Whether the drive can erase the disc that it holds; when it is empty, any disc.
bool IsDiscErasable(CDRDriver& driver);

// Seconds, or a VORX_ERASE_TIME_ value. A speed of 0 is the fastest.
int32_t GetDiscErasingTime(CRecorderInfo& recorder, EraseMode mode, int32_t speed);

// Holds the drive for as long as it takes. Answers a VORX_DEVICE_ value.
int32_t EraseDisc(CRecorderInfo& recorder, EraseMode mode, int32_t speed, bool eject);

// A VORX_DRIVE_STATUS_ value.
int32_t GetDriveStatus(CDRDriver& driver);

}  // namespace vorx
