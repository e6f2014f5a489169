// Finding the machine's drives.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "core/devices/drive_names.h"
#include "core/devices/recorder_info.h"

namespace vorx {

std::set<DeviceAddress> EnumerateCdRomAddresses();

// A device's answer to INQUIRY, which the constructor asks for.
class FINDDeviceInfo {
 public:
  explicit FINDDeviceInfo(DeviceAddress address);

  bool IsValid() const { return valid_; }
  const InquiryData& GetInquiryData() const { return inquiry_; }
  // Vendor and product with their padding; empty unless valid.
  std::u16string GetDisplayText() const;

 private:
  InquiryData inquiry_{};
  bool valid_;
};

// A connected recorder for each address that answers; none without the driver module. It leaves
// nothing on the error list.
std::vector<std::unique_ptr<CSourceDriveInfo>> ScanDrives(const std::set<DeviceAddress>& addresses);

}  // namespace vorx
