/*
 * Reaches drives by device name: a name is parsed to a number, which leads to the drive's shared
 * DeviceHandle or to its system entry. A name that does not parse ends in the function's failure
 * or empty answer.
 */
#include "support/scsi/spti.h"

#include <algorithm>
#include <array>

#include "platform/optical_drives.h"

namespace vorx {
namespace {

constexpr uint8_t kInquiry = 0x12;
constexpr size_t kStandardInquirySize = 36;
constexpr size_t kMaxInquirySize = 252;

bool Inquire(DeviceHandle& handle, std::span<uint8_t> out) {
  // The length must fit the single CDB byte below, so for a buffer of 300 bytes just the first 252
  // are requested.
  out = out.first(std::min(out.size(), kMaxInquirySize));
  const uint8_t cdb[6] = {kInquiry, 0, 0, 0, static_cast<uint8_t>(out.size()), 0};
  return handle.Execute({.cdb = cdb, .in = out}).ok();
}

}  // namespace

int SPTIInquirySync(std::string_view name, std::span<uint8_t> out) {
  // Cleared first, so that the buffer holds zeros behind a short answer and also when no handle is
  // found.
  std::ranges::fill(out, 0);
  const auto handle = SPTIGetDeviceHandle(name);
  return handle && Inquire(*handle, out) ? 0 : -1;
}

std::string SPTIGetDriveLetterFromCDRomID(std::string_view name) {
  const auto number = platform::CdRomNumber(name);
  const auto drive = number ? platform::FindOpticalDrive(*number) : std::nullopt;
  return drive && drive->letter ? std::string(1, drive->letter) : std::string();
}

std::shared_ptr<DeviceHandle> SPTIGetDeviceHandle(std::string_view name) {
  const auto number = platform::CdRomNumber(name);
  if (!number) return nullptr;
  auto handle = DeviceHandle::For(*number);
  return handle->Open() ? handle : nullptr;
}

void SPTIEnableGlowing(DeviceHandle& handle) {
  std::array<uint8_t, kStandardInquirySize> ignored;
  Inquire(handle, ignored);
}

void SPTIClosePendingHandles(std::string_view name) {
  const auto number = platform::CdRomNumber(name);
  // FindDeviceHandle() rather than For(), which would add a handle just to close it. The closed
  // handle stays usable and reopens on its next command.
  if (const auto handle = number ? FindDeviceHandle(*number) : nullptr) handle->Close();
}

}  // namespace vorx
