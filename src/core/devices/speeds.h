// Speeds are in KB/s (1024 bytes); a base speed is the bytes per second of 1x.
#pragma once

#include <cstdint>

namespace vorx {

inline constexpr int32_t kCdBaseSpeed = 153600;
inline constexpr int32_t kDvdBaseSpeed = 1418240;
inline constexpr int32_t kBluRayBaseSpeed = 4602880;

// These stand in a list or a setting in place of a speed, as does kMaxSpeed.
inline constexpr int32_t kMmcMaxSpeed = 0xFFFF;
inline constexpr int32_t kBestSpeed = 0xEFFFFF;  // the drive chooses
inline constexpr int32_t kUnlimitedSpeed = INT32_MAX;

// 1x in KB/s.
constexpr int32_t SingleSpeed(int64_t base_speed) {
  return static_cast<int32_t>((base_speed + 512) / 1024);
}

}  // namespace vorx
