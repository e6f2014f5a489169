/*
 * Converts speeds between the engine's count and the drive's, and reads and sets them. What the
 * drive reports passes through FromDrive() and what it is sent through ToDrive(); both leave
 * ordinary DVD and Blu-ray speeds as they are and rescale those of CD.
 */
#include "modules/mmc/medium/speeds.h"

#include <set>

#include "modules/mmc/protocol/actions.h"
#include "support/media_info.h"

namespace vorx::mmc {
namespace {

constexpr int32_t kCdBase = 150;
constexpr int32_t kDvdBase = 1385;
constexpr int32_t kBdBase = 4495;
// 75 blocks a second of 2352 bytes each.
constexpr uint32_t kCdRawBytesPerSecond = 176400;
constexpr uint32_t kImplausibleSpeed = 1'000'000;

int32_t FromDrive(uint32_t speed, DISC_MEDIA_TYPE media) {
  // Besides dropping nonsense, the limit keeps speed * 1000 within 32 bits below.
  if (speed >= kImplausibleSpeed) return 0;
  if (SingleSpeed(media) != kCdBase) return speed;
  // Rounds to a whole multiple of 1x: 706 gives 794200 / 176400 = 4, so 600. A speed of 88 or less
  // becomes 0.
  return (speed * 1000 + kCdRawBytesPerSecond / 2) / kCdRawBytesPerSecond * kCdBase;
}

// For CD, 600 becomes 705 + 1 = 706, which FromDrive() turns back into 600.
uint32_t ToDrive(int32_t speed, DISC_MEDIA_TYPE media) {
  constexpr int32_t kOldMaximumMarker = 0xFFFF;
  if (speed <= 0 || speed == kOldMaximumMarker || speed >= int32_t{kImplausibleSpeed})
    return kFastest;
  if (SingleSpeed(media) != kCdBase) return speed;
  // Upwards, since the drive takes the next speed below.
  return speed * uint64_t{kCdRawBytesPerSecond} / kCdBase / 1000 + 1;
}

int32_t CapabilitiesSpeed(Device& device, uint16_t CapabilitiesPage::*field,
                          DISC_MEDIA_TYPE media) {
  const CapabilitiesPage page =
      CapabilitiesPage::Parse(ReadModePage(device, ModePage::Capabilities));
  const int32_t speed = FromDrive(page.*field, media);
  // A field of 0 means that the drive tells no speed, which is a failure here and not an answer.
  Require(speed > 0, DriveError::NotImplemented);
  return speed;
}

}  // namespace

int32_t SingleSpeed(DISC_MEDIA_TYPE media) {
  using enum DISC_MEDIA_TYPE;
  const DISC_MEDIA_TYPE type = GetActualMediumType(media);
  return HasAny(type, BD_ANY | HD_DVD_ANY) ? kBdBase
         : HasAny(type, DVD_FAMILY)        ? kDvdBase
                                           : kCdBase;
}

std::vector<int32_t> ReadWriteSpeedList(Device& device, DISC_MEDIA_TYPE media) {
  // Sorts the fastest first and merges repeats, as when 1764 and 1765 both round to 1500.
  std::set<int32_t, std::greater<>> speeds;
  for (const uint32_t speed : ReadWriteSpeeds(device)) speeds.insert(FromDrive(speed, media));
  // FromDrive() gives 0 for what is no usable speed.
  speeds.erase(0);
  return {speeds.begin(), speeds.end()};
}

int32_t ReadCurrentWriteSpeed(Device& device, DISC_MEDIA_TYPE media) {
  return CapabilitiesSpeed(device, &CapabilitiesPage::current_write_speed, media);
}

int32_t ReadMaxReadSpeed(Device& device, DISC_MEDIA_TYPE media) {
  return CapabilitiesSpeed(device, &CapabilitiesPage::maximum_read_speed, media);
}

void SetSpeeds(Device& device, const MediumKind& kind, int32_t read, int32_t write) {
  const uint32_t drive_read = ToDrive(read, kind.type);
  const uint32_t drive_write = ToDrive(write, kind.type);
  const auto by_streaming = [&] {
    const int32_t blocks = ReadFormatCapacities(device).blocks;
    // The range ends at the last block, one less than the count, and a count of 0 must not make it
    // negative.
    SetStreamingSpeed(device, std::max(blocks - 1, 0), drive_read, drive_write);
  };
  const bool streams = kind.is_dvd() || kind.is_bd();
  // A CD goes straight to SetCdSpeed(); DVD and Blu-ray come to it when the streaming command
  // fails.
  if (!streams || !Attempt(by_streaming)) SetCdSpeed(device, drive_read, drive_write);
}

}  // namespace vorx::mmc
