// Finding the machine's drives.
#pragma once

#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/devices/drive_names.h"
#include "core/devices/recorder_info.h"

namespace vorx {

std::set<DeviceAddress> EnumerateCdRomAddresses();

// A device's answer to INQUIRY, which the constructor asks for.
class FINDDeviceInfo {
 public:
  explicit FINDDeviceInfo(DeviceAddress address);

  bool IsValid() const { return status_ == 0; }
  const InquiryData& GetInquiryData() const { return inquiry_; }
  int32_t GetHostAdapter() const { return address_.host; }
  int32_t GetTarget() const { return address_.target; }
  // Vendor and product with their padding; empty unless valid.
  std::u16string GetDisplayText() const;
  // The same, as much as fits with its terminator. False, and nothing written, unless valid and
  // the buffer holds at least the terminator.
  bool GetVendorProduct(std::span<char> buffer) const;

  // The system's name of the device and its description of it, for a scan that learns them;
  // empty otherwise. Copied as much as fits with a terminator, under the rule of
  // GetVendorProduct().
  void SetSystemTexts(std::u16string name, std::u16string description);
  const std::u16string& GetSystemName() const { return system_name_; }
  const std::u16string& GetSystemDescription() const { return system_description_; }
  bool CopySystemName(std::span<char16_t> buffer) const;
  bool CopySystemDescription(std::span<char16_t> buffer) const;

 private:
  DeviceAddress address_;
  InquiryData inquiry_{};
  int32_t status_;  // of the INQUIRY: 0 when the device answered
  std::u16string system_name_;
  std::u16string system_description_;
};

// A connected recorder for each address that answers; none without the driver module. It leaves
// nothing on the error list.
std::vector<std::unique_ptr<CSourceDriveInfo>> ScanDrives(const std::set<DeviceAddress>& addresses);

}  // namespace vorx
