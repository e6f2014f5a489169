/*
 * Converts between a drive's address, its CdRom name and its drive letter, asking the system for
 * the letter each time, so that a changed letter shows at the next call.
 */
#include "core/devices/drive_names.h"

#include "platform/optical_drives.h"
#include "support/scsi/spti.h"

namespace vorx {

DeviceAddress GetDeviceAddress(CDRDriver& driver) {
  return {driver.GetProperty(DriveProperty::Host), driver.GetProperty(DriveProperty::Target)};
}

std::string MakeCdRomName(DeviceAddress address) {
  return platform::CdRomName(platform::CdRomNumber(address.host, address.target));
}

int32_t FindDriveLetterIndex(DeviceAddress address) {
  // A negative part means that there is no CdRom number to build a name from.
  if (address.host < 0 || address.target < 0) return -1;
  const std::string letter = SPTIGetDriveLetterFromCDRomID(MakeCdRomName(address));
  // The letter is taken to be a capital: "E" gives 4.
  return letter.empty() ? -1 : letter.front() - 'A';
}

std::string GetDriveDisplayName(CDRDriver* driver) {
  if (driver == nullptr) return {};
  const DeviceAddress address = GetDeviceAddress(*driver);
  if (address.host < 0 || address.target < 0) return {};
  const std::string name = driver->GetText(DriveProperty::DeviceName).value_or("");
  const std::string letter = SPTIGetDriveLetterFromCDRomID(name);
  // Only a device name can reach the limit; a letter with its colon is two characters.
  return (letter.empty() ? name : letter + ":").substr(0, kDisplayNameLimit);
}

}  // namespace vorx
