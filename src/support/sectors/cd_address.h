#pragma once

#include <array>
#include <cstdint>

namespace vorx {

inline constexpr int kCdFramesPerSecond = 75;                  // a frame is a block
inline constexpr int kCdPauseFrames = 2 * kCdFramesPerSecond;  // in front of block 0

// A number below 100 as two decimal digits.
constexpr uint8_t ToBcd(int number) { return static_cast<uint8_t>(number / 10 << 4 | number % 10); }

// A block's absolute time as a CD records it: minute, second and frame, each in BCD. Block 0 lies
// at 00:02:00, and the time counts modulo 100 minutes, so the lead-in ends at 99:59:74.
constexpr std::array<uint8_t, 3> BlockToBcdTime(int32_t block) {
  constexpr int kFramesPerMinute = 60 * kCdFramesPerSecond;
  constexpr int kPeriod = 100 * kFramesPerMinute;
  const int frames = (block % kPeriod + kCdPauseFrames + kPeriod) % kPeriod;
  return {ToBcd(frames / kFramesPerMinute), ToBcd(frames / kCdFramesPerSecond % 60),
          ToBcd(frames % kCdFramesPerSecond)};
}

}  // namespace vorx
