// Drive access by CD-ROM device name ("CdRom0"; case does not matter). Any thread may call.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "support/scsi/device_handle.h"

namespace vorx {

// Fills `out` with the drive's standard INQUIRY data, zeros behind what the drive sent. Answers 0
// on success, -1 when there is no such drive or it does not answer.
int SPTIInquirySync(std::string_view name, std::span<uint8_t> out);

// The drive's upper-case letter, without colon; empty when it has none.
std::string SPTIGetDriveLetterFromCDRomID(std::string_view name);

// The drive's open handle, or null.
std::shared_ptr<DeviceHandle> SPTIGetDeviceHandle(std::string_view name);

// Makes the drive show itself. MMC has no command for the light, which follows the drive's
// activity, so this sends a command that changes nothing.
void SPTIEnableGlowing(DeviceHandle& handle);

// Closes what this process keeps open on the drive, so that the system can remove it.
void SPTIClosePendingHandles(std::string_view name);

}  // namespace vorx
