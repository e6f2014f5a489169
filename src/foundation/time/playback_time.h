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

// Frames per second of a rate code; 0 for a code that is neither.
constexpr uint32_t FramesPerSecond(uint32_t rate_code) {
  return rate_code == static_cast<uint32_t>(PlaybackFrameRate::Fps25)   ? 25
         : rate_code == static_cast<uint32_t>(PlaybackFrameRate::Fps30) ? 30
                                                                        : 0;
}

// The frames from 00:00:00.00; 0 for a time of another rate code.
constexpr uint32_t PlaybackTimeToFrames(PlaybackTime t) {
  const uint32_t rate = FramesPerSecond(ExtractBits(t, 6, 2));
  if (rate == 0) return 0;
  const uint32_t hours = GetPlaybackTimeHourTens(t) * 10 + GetPlaybackTimeHourUnits(t);
  const uint32_t minutes = GetPlaybackTimeMinuteTens(t) * 10 + GetPlaybackTimeMinuteUnits(t);
  const uint32_t seconds = GetPlaybackTimeSecondTens(t) * 10 + GetPlaybackTimeSecondUnits(t);
  return ((hours * 60 + minutes) * 60 + seconds) * rate + GetPlaybackTimeFrameTens(t) * 10 +
         GetPlaybackTimeFrameUnits(t);
}

// The time of so many frames at the rate of `rate_code`, which the time carries in any case; all
// digits are 0 for a code that is no rate.
constexpr PlaybackTime FramesToPlaybackTime(uint32_t frames, uint32_t rate_code) {
  const auto bcd = [](uint32_t value) { return value / 10 % 10 << 4 | value % 10; };
  const uint32_t rate = FramesPerSecond(rate_code);
  const uint32_t seconds = rate ? frames / rate : 0;
  const uint32_t frame = rate ? frames % rate : 0;
  return bcd(seconds / 3600) << 24 | bcd(seconds / 60 % 60) << 16 | bcd(seconds % 60) << 8 |
         (rate_code & 3) << 6 | (frame / 10 & 3) << 4 | frame % 10;
}

// a - b, each at its own rate, expressed at a's rate. The difference wraps below zero.
constexpr PlaybackTime PlaybackTimeDifference(PlaybackTime a, PlaybackTime b) {
  return FramesToPlaybackTime(PlaybackTimeToFrames(a) - PlaybackTimeToFrames(b),
                              ExtractBits(a, 6, 2));
}

}  // namespace vorx
