/*
 * Offers the driver to its host through two C entry points: one tells from INQUIRY data whether a
 * device is served, the other creates the driver.
 */
#include "modules/mmc/mmc_driver.h"
#include "platform/optical_drives.h"

namespace vorx::mmc {

// 1 for a device that this driver serves, given its INQUIRY data; else 0.
extern "C" int32_t CDRGetSupportLevelWithInquiry(const uint8_t* inquiry) {
  return inquiry && inquiry[0] == InquiryData::kMultimediaDevice;
}

extern "C" CDRDriver* CDRConnectDrive(const DriveConnection& connection, uint32_t version) {
  constexpr int32_t kLastHost = 255;
  const bool addressable = connection.host >= 1 && connection.host <= kLastHost &&
                           connection.target >= 0 && connection.target < platform::kTargetsPerHost;
  // Null answers a wrong version, a bad address and a failed construction alike; otherwise the
  // caller owns the new object.
  if (version != kDriverVersion || !addressable) return nullptr;
  try {
    return new MmcDriver(platform::CdRomNumber(connection.host, connection.target));
  } catch (const Failure&) {
    return nullptr;
  }
}

}  // namespace vorx::mmc
