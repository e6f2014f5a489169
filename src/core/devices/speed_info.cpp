#include "core/devices/speed_info.h"

#include <algorithm>
#include <ranges>

#include "core/devices/medium_filter.h"
#include "core/versions/medium_masks.h"

namespace vorx {
namespace {

int32_t BaseSpeedOf(VORX_MEDIA_TYPE media) {
  if (media & (VORX_MEDIA_CDR | VORX_MEDIA_CDRW | VORX_MEDIA_CDROM)) return kCdBaseSpeed;
  if (media & VORX_MEDIA_DVD_ANY) return kDvdBaseSpeed;
  if (media & VORX_MEDIA_BD_ANY) return kBluRayBaseSpeed;
  return kCdBaseSpeed;
}

}  // namespace

VORX_SPEED_INFO FillSpeedInformation(CDRDriver& driver, SpeedKind kind, VORX_MEDIA_TYPE media) {
  SetMediumFilter(driver, ConvertMediumTypeFromAPI(media));
  MediumCapabilitySet list;
  if (kind == SpeedKind::Read) {
    BuildReadSpeedList(list, &driver);
  } else {
    BuildWriteSpeedList(list, &driver);
  }

  VORX_SPEED_INFO info = {};
  if (list.entries.empty()) return info;
  info.base_speed = SingleSpeed(BaseSpeedOf(media));
  for (const SpeedEntry& entry : list.entries | std::views::take(VORX_MAX_SPEEDS)) {
    if (entry.speed == kUnlimitedSpeed || entry.speed == kMmcMaxSpeed) continue;
    info.speeds[info.count] = entry.speed;
    info.multiples[info.count++] = entry.speed / info.base_speed;
  }
  return info;
}

VORX_SPEED_INFO GetAvailableSpeeds(CRecorderInfo& recorder, SpeedKind kind, VORX_MEDIA_TYPE media) {
  CDRDriver* driver = recorder.GetDriver();
  if (driver == nullptr || driver->IsImageRecorder()) return {};
  const MediaTypeFilterHelper filter(&recorder, ConvertMediumTypeFromAPI(media));
  if (kind == SpeedKind::Write && !recorder.IsRecorder()) return {};
  return FillSpeedInformation(*driver, kind, media);
}

int32_t SpeedFactorToSpeed(int32_t multiple, CDRDriver& driver) {
  const int64_t base = std::max(driver.GetProperty(DriveProperty::BaseSpeed), kCdBaseSpeed);
  return static_cast<int32_t>(base * multiple / 1024);
}

}  // namespace vorx
