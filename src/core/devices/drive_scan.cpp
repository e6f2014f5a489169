#include "core/devices/drive_scan.h"

#include "contracts/module_names.h"
#include "platform/optical_drives.h"
#include "support/errors/error_list.h"
#include "support/scsi/spti.h"

namespace vorx {
namespace {

constexpr size_t kStandardInquiryLength = 36;
// What tells a driver module for scanned drives from any other.
constexpr char kSupportLevelEntryPoint[] = "CDRGetSupportLevelWithInquiry";

}  // namespace

std::set<DeviceAddress> EnumerateCdRomAddresses() {
  std::set<DeviceAddress> addresses;
  for (const platform::OpticalDrive& drive : platform::ListOpticalDrives()) {
    addresses.insert({platform::HostOfCdRom(drive.number), platform::TargetOfCdRom(drive.number)});
  }
  return addresses;
}

FINDDeviceInfo::FINDDeviceInfo(DeviceAddress address)
    : valid_(SPTIInquirySync(MakeCdRomName(address),
                             std::span(inquiry_).first(kStandardInquiryLength)) == 0) {}

std::u16string FINDDeviceInfo::GetDisplayText() const {
  if (!valid_) return {};
  return GetInquiryText(inquiry_, kInquiryVendor) + u" " +
         GetInquiryText(inquiry_, kInquiryProduct);
}

std::vector<std::unique_ptr<CSourceDriveInfo>> ScanDrives(
    const std::set<DeviceAddress>& addresses) {
  std::vector<std::unique_ptr<CSourceDriveInfo>> drives;
  const ScopedErrorRollback quiet;
  const platform::Module module = platform::Module::Load(kMmcDriverModule);
  if (module.Find<void()>(kSupportLevelEntryPoint) == nullptr) return drives;

  for (const DeviceAddress& address : addresses) {
    const FINDDeviceInfo device(address);
    if (!device.IsValid()) continue;
    drives.push_back(std::make_unique<CSourceDriveInfo>(RecorderIdentity{
        .name = device.GetDisplayText(),
        .driver_name = std::u16string(kMmcDriverModule),
        .host = address.host,
        .target = address.target,
        .inquiry = device.GetInquiryData(),
    }));
    drives.back()->Connect();
  }
  return drives;
}

}  // namespace vorx
