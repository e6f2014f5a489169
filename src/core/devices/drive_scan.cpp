/*
 * Turns the system's optical drives into connected recorder objects. Addresses come from the CdRom
 * numbers, each address is sent an INQUIRY, and those that answer become a recorder that carries
 * the answer as its identity. The list of drives calls the scan either with all addresses or with
 * those that have newly arrived.
 */
#include "core/devices/drive_scan.h"

#include "contracts/module_names.h"
#include "formats/mmc/mode_pages.h"
#include "platform/optical_drives.h"
#include "support/errors/error_list.h"
#include "support/scsi/spti.h"
#include "support/text/text.h"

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

// Members are initialised in the order of their declaration, so `inquiry_` is zeroed before the
// INQUIRY fills it. Declaring `status_` ahead of it would let the zeroing wipe out the answer.
// Only the first 36 bytes are asked for.
FINDDeviceInfo::FINDDeviceInfo(DeviceAddress address)
    : address_(address),
      status_(SPTIInquirySync(MakeCdRomName(address),
                              std::span(inquiry_).first(kStandardInquiryLength))) {}

std::u16string FINDDeviceInfo::GetDisplayText() const {
  if (!IsValid()) return {};
  return GetInquiryText(inquiry_, kInquiryVendor) + u" " +
         GetInquiryText(inquiry_, kInquiryProduct);
}

bool FINDDeviceInfo::GetVendorProduct(std::span<char> buffer) const {
  if (!IsValid() || buffer.empty()) return false;
  const mmc::InquiryData fields = mmc::InquiryData::Parse(ByteView(inquiry_));
  std::string text(UpToTerminator(fields.vendor));
  if (text.size() + 1 < buffer.size()) text += ' ';
  // The joined text is cut by CopyText(): a vendor of 8 characters in a buffer of 12 leaves room
  // for the space, two characters of the product and the terminator.
  text += UpToTerminator(fields.product);
  CopyText(buffer, std::string_view(text));
  return true;
}

void FINDDeviceInfo::SetSystemTexts(std::u16string name, std::u16string description) {
  system_name_ = std::move(name);
  system_description_ = std::move(description);
}

bool FINDDeviceInfo::CopySystemName(std::span<char16_t> buffer) const {
  if (!IsValid() || buffer.empty()) return false;
  CopyText(buffer, std::u16string_view(system_name_));
  return true;
}

bool FINDDeviceInfo::CopySystemDescription(std::span<char16_t> buffer) const {
  if (!IsValid() || buffer.empty()) return false;
  CopyText(buffer, std::u16string_view(system_description_));
  return true;
}

std::vector<std::unique_ptr<CSourceDriveInfo>> ScanDrives(
    const std::set<DeviceAddress>& addresses) {
  std::vector<std::unique_ptr<CSourceDriveInfo>> drives;
  // Addresses without a device and a missing module are normal in a scan, so the errors they cause
  // are taken back when this goes out of scope.
  const ScopedErrorRollback quiet;
  const platform::Module module = platform::Module::Load(kMmcDriverModule);
  // The entry point is looked up but not called. Without it no device is sent an INQUIRY and the
  // result is empty.
  if (module.Find<void()>(kSupportLevelEntryPoint) == nullptr) return drives;

  for (const DeviceAddress& address : addresses) {
    const FINDDeviceInfo device(address);
    // A failed INQUIRY drops this address only; the scan goes on with the next.
    if (!device.IsValid()) continue;
    drives.push_back(std::make_unique<CSourceDriveInfo>(RecorderIdentity{
        .name = device.GetDisplayText(),
        .driver_name = std::u16string(kMmcDriverModule),
        .host = address.host,
        .target = address.target,
        .inquiry = device.GetInquiryData(),
    }));
    // The recorder stays in the result whatever comes of this, so users of the list must check its
    // driver for null.
    drives.back()->Connect();
  }
  return drives;
}

}  // namespace vorx
