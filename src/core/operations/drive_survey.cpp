#include "core/operations/drive_survey.h"

#include <algorithm>

#include "core/api/vorx_api.h"
#include "core/devices/medium_filter.h"

namespace vorx {

using enum DriveProperty;

void SetMediaTypeFilterOnAllDrives(DISC_MEDIA_TYPE media) {
  for (CSourceDriveInfo* drive : GetVorxAPI().LockDriveList()) {
    if (CDRDriver* driver = drive->GetConnection()) SetMediumFilter(*driver, media);
  }
}

int32_t CountDrivesUltraRaw96() {
  return static_cast<int32_t>(std::ranges::count_if(
      GetVorxAPI().LockDriveList(), [](auto* drive) { return drive->HasCapability(UltraRaw96); }));
}

int32_t CountWriteFeatures(CDRDriver* driver, bool all, DISC_MEDIA_TYPE media) {
  constexpr int32_t kNoBookTypes = 0xFF;
  constexpr int32_t kNotSwitchable = -1;
  if (driver == nullptr) return 0;

  const auto has = [&](DriveProperty property) { return driver->GetProperty(property) != 0; };
  const bool dvd = HasAny(media, DISC_MEDIA_TYPE::DVD_ANY);
  MediumTypes types;
  driver->GetMediumTypes(types);
  const bool features[] = {
      (all || HasAny(media, DISC_MEDIA_TYPE::CD)) && has(SpeedControl),
      (all || dvd) && has(DvdWriteQuality),
      all && has(NamedUnderrunTechnology) && driver->GetProperty(UnderrunState) != kNotSwitchable,
      (all || dvd) && driver->QueryProperty(Dvd30mm, nullptr) == DriveError::Ok,
      has(SpeedTest),
      all && has(IsUnknownRecorder) &&
          GetSettingInt(u"Recorder", u"UnknownRecorderShown", 0) == kUnknownRecorderShown,
      dvd && has(DualLayerOptions),
      dvd && has(BookTypeAbilities) && driver->GetProperty(BookTypeAbilities) != kNoBookTypes,
      HasAny(media, DISC_MEDIA_TYPE::BD) && HasAny(types.writable, DISC_MEDIA_TYPE::BD),
  };
  return static_cast<int32_t>(std::ranges::count(features, true));
}

}  // namespace vorx
