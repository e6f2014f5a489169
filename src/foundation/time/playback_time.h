// The playback time of DVD-Video: hours, minutes, seconds and frames in BCD, and the frame rate.
#pragma once

#include "foundation/bytes/big_endian_field.h"

namespace vorx {

using PlaybackTime = BigEndian<uint32_t>;

enum class PlaybackFrameRate : uint32_t { Fps25 = 1, Fps30 = 3 };

constexpr uint32_t GetPlaybackTimeFrameUnits(PlaybackTime t) { return ExtractBits(t, 0, 4); }
constexpr uint32_t GetPlaybackTimeFrameTens(PlaybackTime t) { return ExtractBits(t, 4, 2); }
constexpr uint32_t GetPlaybackTimeSecondUnits(PlaybackTime t) { return ExtractBits(t, 8, 4); }
constexpr uint32_t GetPlaybackTimeSecondTens(PlaybackTime t) { return ExtractBits(t, 12, 4); }
constexpr uint32_t GetPlaybackTimeMinuteUnits(PlaybackTime t) { return ExtractBits(t, 16, 4); }
constexpr uint32_t GetPlaybackTimeMinuteTens(PlaybackTime t) { return ExtractBits(t, 20, 4); }
constexpr uint32_t GetPlaybackTimeHourUnits(PlaybackTime t) { return ExtractBits(t, 24, 4); }
constexpr uint32_t GetPlaybackTimeHourTens(PlaybackTime t) { return ExtractBits(t, 28, 4); }

constexpr PlaybackFrameRate GetPlaybackTimeFrameRate(PlaybackTime t) {
  return static_cast<PlaybackFrameRate>(ExtractBits(t, 6, 2));
}
constexpr bool IsPlaybackTimeFrameRate(PlaybackTime t, PlaybackFrameRate rate) {
  return GetPlaybackTimeFrameRate(t) == rate;
}

}  // namespace vorx
