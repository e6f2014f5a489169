/*
 * Finds the drive mode that delivers blocks of a wanted size, and keeps it selected for as long as
 * a ScopedReadMode lives. The destructor leaves the mode only if the constructor managed to select
 * it, so callers look at error() before they read.
 */
#include "fsaccess/files/read_mode.h"

namespace vorx {

TRACKMODE GetTrackModeForBlockSize(uint32_t block_size, TrackDataKind kind) {
  // A kind other than Audio and Mode1 takes the last entry: 2352 with Mode1 gives
  // TRM_DATA_RAW_MODE1, with Mode2 TRM_DATA_RAW_MODE2.
  const auto by_kind = [kind](TRACKMODE audio, TRACKMODE mode1, TRACKMODE mode2) {
    return kind == TrackDataKind::Audio ? audio : kind == TrackDataKind::Mode1 ? mode1 : mode2;
  };
  switch (block_size) {
    case 2048: return by_kind(TRM_DATA_MODE2_FORM1_SUB, TRM_DATA_MODE1, TRM_DATA_MODE2_FORM1_NOSUB);
    case 2056: return TRM_DATA_MODE2_FORM1_SUB;
    case 2332: return TRM_DATA_MODE2_2332;
    case 2336: return TRM_DATA_MODE2_2336;
    case 2352: return by_kind(TRM_AUDIO_NOPRE, TRM_DATA_RAW_MODE1, TRM_DATA_RAW_MODE2);
    case 2368:
      return by_kind(TRM_AUDIO_ULTRARAW_NOPRE, TRM_DATA_ULTRARAW_MODE1, TRM_DATA_ULTRARAW_MODE2);
    case 2448: return by_kind(TRM_AUDIO_ULTRARAW96, TRM_ULTRARAW96_MODE1, TRM_ULTRARAW96_MODE2);
    default: return TRM_ILLEGAL_MODE;
  }
}

ScopedReadMode::ScopedReadMode(CDRDriver& driver, uint32_t block_size, TrackDataKind kind)
    : driver_(driver) {
  const TRACKMODE mode = GetTrackModeForBlockSize(block_size, kind);
  const bool fits = GetTrackModeBlockSize(mode) == static_cast<int64_t>(block_size);
  error_ = fits ? driver_.SelectReadMode(mode) : DriveError::ModeNotSupported;
}

ScopedReadMode::~ScopedReadMode() {
  if (error_ == DriveError::Ok) driver_.LeaveReadMode();
}

}  // namespace vorx
