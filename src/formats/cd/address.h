// Addresses on a CD: blocks and their times (ECMA-130 14.2, 22.3.3), and the binary coded decimals
// that the header of a sector and the Q sub-channel record them in.
#pragma once

#include <array>
#include <cstdint>

namespace vorx::cd {

inline constexpr int kFramesPerSecond = 75;                // a frame is a block
inline constexpr int kPauseFrames = 2 * kFramesPerSecond;  // in front of block 0

// A number below 100 as two decimal digits.
constexpr uint8_t ToBcd(int number) { return static_cast<uint8_t>(number / 10 << 4 | number % 10); }
constexpr int FromBcd(uint8_t digits) { return (digits >> 4) * 10 + (digits & 0x0F); }
constexpr bool IsBcd(uint8_t digits) { return (digits >> 4) < 10 && (digits & 0x0F) < 10; }

// A block's absolute time as a CD records it: minute, second and frame, each in BCD. Block 0 lies
// at 00:02:00, and the time counts modulo 100 minutes, so the lead-in ends at 99:59:74.
constexpr std::array<uint8_t, 3> BlockToBcdTime(int32_t block) {
  constexpr int kFramesPerMinute = 60 * kFramesPerSecond;
  constexpr int kPeriod = 100 * kFramesPerMinute;
  const int frames = (block % kPeriod + kPauseFrames + kPeriod) % kPeriod;
  return {ToBcd(frames / kFramesPerMinute), ToBcd(frames / kFramesPerSecond % 60),
          ToBcd(frames % kFramesPerSecond)};
}

// Whether the digits of a time in BCD name a second and a frame that exist.
constexpr bool IsTime(const std::array<uint8_t, 3>& time) {
  return IsBcd(time[0]) && IsBcd(time[1]) && IsBcd(time[2]) && FromBcd(time[1]) < 60 &&
         FromBcd(time[2]) < kFramesPerSecond;
}

// The inverse of BlockToBcdTime(): times from minute 90 on lie in the lead-in, before block 0.
constexpr int32_t BcdTimeToBlock(const std::array<uint8_t, 3>& time) {
  constexpr int kLeadInMinute = 90;  // times from here on are before block 0
  constexpr int kFramesPerMinute = 60 * kFramesPerSecond;
  const int minute = FromBcd(time[0]);
  const int frames =
      minute * kFramesPerMinute + FromBcd(time[1]) * kFramesPerSecond + FromBcd(time[2]);
  return frames - kPauseFrames - (minute >= kLeadInMinute ? 100 * kFramesPerMinute : 0);
}

}  // namespace vorx::cd
