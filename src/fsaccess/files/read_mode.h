#pragma once

#include "contracts/drive/drive_driver.h"

namespace vorx {

// TRM_ILLEGAL_MODE for a size that no mode has.
TRACKMODE GetTrackModeForBlockSize(uint32_t block_size, TrackDataKind kind);

// Selects a drive's read mode for one request. All readers of a drive share its mode, and it
// decides how much a read stores, so none of them may count on a mode that it chose earlier.
class ScopedReadMode {
 public:
  ScopedReadMode(CDRDriver& driver, uint32_t block_size, TrackDataKind kind);
  ~ScopedReadMode();
  ScopedReadMode(const ScopedReadMode&) = delete;
  ScopedReadMode& operator=(const ScopedReadMode&) = delete;

  DriveError error() const { return error_; }

 private:
  CDRDriver& driver_;
  DriveError error_;
};

}  // namespace vorx
