/*
 * Reads and sets the driver property that limits which media types count, and lets a helper object
 * note the old value before it sets another.
 */
#include "core/devices/medium_filter.h"

namespace vorx {

MediaTypeFilterHelper::MediaTypeFilterHelper(CRecorderInfo* recorder)
    : driver_(recorder != nullptr ? recorder->GetDriver() : nullptr),
      saved_(driver_ != nullptr ? GetMediumFilter(*driver_) : DISC_MEDIA_TYPE::NONE) {}

// Delegating to the first constructor saves the old filter before anything changes it. A null
// recorder or driver is allowed and makes the helper do nothing.
MediaTypeFilterHelper::MediaTypeFilterHelper(CRecorderInfo* recorder, DISC_MEDIA_TYPE media,
                                             bool restrict_to_disc)
    : MediaTypeFilterHelper(recorder) {
  if (driver_ != nullptr && restrict_to_disc) {
    MediumTypes types;
    const bool known = driver_->GetMediumTypes(types) == DriveError::Ok;
    // Keeps only the requested types that the disc in the drive also has. If the drive cannot
    // tell, nothing is left, rather than the whole request.
    media &= known ? types.in_drive : DISC_MEDIA_TYPE::NONE;
  }
  SetFilter(media);
}

MediaTypeFilterHelper::MediaTypeFilterHelper(CRecorderInfo* recorder, ValidFor use)
    : MediaTypeFilterHelper(recorder) {
  if (driver_ != nullptr) SetValidMediumType(*driver_, use == ValidFor::Writing);
}

DriveError MediaTypeFilterHelper::SetFilter(DISC_MEDIA_TYPE media) {
  return driver_ != nullptr ? SetMediumFilter(*driver_, media) : DriveError::NoDrive;
}

DISC_MEDIA_TYPE GetMediumFilter(CDRDriver& driver) {
  return static_cast<DISC_MEDIA_TYPE>(driver.GetProperty(DriveProperty::MediumFilter));
}

DriveError SetMediumFilter(CDRDriver& driver, DISC_MEDIA_TYPE media) {
  return driver.SetProperty(DriveProperty::MediumFilter, static_cast<int32_t>(media));
}

}  // namespace vorx
