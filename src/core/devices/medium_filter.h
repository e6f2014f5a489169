#pragma once

#include "core/devices/recorder_info.h"

namespace vorx {

// Changes the media that questions to a recorder are about, and changes them back at the end of the
// scope. It does nothing for a recorder that is null or has no connection.
class MediaTypeFilterHelper {
 public:
  enum class ValidFor { Reading, Writing };

  // With `restrict_to_disc`, only the part of `media` that is in the drive.
  MediaTypeFilterHelper(CRecorderInfo* recorder, DISC_MEDIA_TYPE media,
                        bool restrict_to_disc = false);
  // The disc in the drive, or all that an empty drive can read or write.
  MediaTypeFilterHelper(CRecorderInfo* recorder, ValidFor use);
  ~MediaTypeFilterHelper() { SetFilter(saved_); }
  MediaTypeFilterHelper(const MediaTypeFilterHelper&) = delete;
  MediaTypeFilterHelper& operator=(const MediaTypeFilterHelper&) = delete;

  DriveError SetFilter(DISC_MEDIA_TYPE media);

 private:
  explicit MediaTypeFilterHelper(CRecorderInfo* recorder);

  CDRDriver* const driver_;
  const DISC_MEDIA_TYPE saved_;
};

DISC_MEDIA_TYPE GetMediumFilter(CDRDriver& driver);
DriveError SetMediumFilter(CDRDriver& driver, DISC_MEDIA_TYPE media);

}  // namespace vorx
