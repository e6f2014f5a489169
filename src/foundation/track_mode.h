// The block layouts in which a track can be read, stored and written.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorx {

// The values are stored in image files.
enum TRACKMODE : uint32_t {
  TRM_DATA_MODE1 = 0,
  TRM_DATA_MODE2_FORM1_SUB = 1,
  TRM_DATA_MODE2_FORM1_NOSUB = 2,
  TRM_DATA_MODE2_2336 = 3,
  TRM_DATA_IDENTIFY_MODE1OR2 = 4,
  TRM_DATA_RAW_MODE1 = 5,
  TRM_DATA_RAW_MODE2 = 6,
  TRM_AUDIO_NOPRE = 7,
  TRM_AUDIO_PRE = 8,
  TRM_DATA_ULTRARAW_MODE1 = 9,
  TRM_DATA_ULTRARAW_MODE2 = 10,
  TRM_DATA_ULTRARAW_MODE2_FORM1 = 11,
  TRM_AUDIO_ULTRARAW_NOPRE = 12,
  TRM_AUDIO_ULTRARAW_PRE = 13,
  TRM_DATA_MODE2_2332 = 14,
  TRM_ULTRARAW96_MODE1 = 15,
  TRM_AUDIO_ULTRARAW96 = 16,
  TRM_ULTRARAW96_MODE2 = 17,
  TRM_ILLEGAL_MODE = 18,
};

enum class TrackDataKind : int32_t { Audio = 0, Mode1 = 1, Mode2 = 2 };

// Bytes in a block: -1 for TRM_ILLEGAL_MODE, 2048 for a value that is no mode.
int32_t GetTrackModeBlockSize(TRACKMODE mode);

// Bytes in front of a block's user data: -1 for TRM_DATA_IDENTIFY_MODE1OR2, where it varies;
// 0 for TRM_ILLEGAL_MODE and for a value that is no mode.
int32_t GetTrackModeUserDataOffset(TRACKMODE mode);

// Whatever is neither audio nor mode 1 counts as mode 2.
TrackDataKind GetTrackModeDataKind(TRACKMODE mode);

// The enumerator's name; empty for a value that is no mode.
std::u16string_view GetTrackModeName(TRACKMODE mode);

}  // namespace vorx
