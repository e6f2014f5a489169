// How Linux names optical drives, and the letters that the engine gives them.
#pragma once

#include <string>

namespace vorx::platform {

inline constexpr char kFirstDriveLetter = 'D';
inline constexpr int kMaxDrives = 'Z' - kFirstDriveLetter + 1;

inline std::string DevicePath(int number) { return "/dev/sr" + std::to_string(number); }
constexpr char LetterOfDrive(int number) { return static_cast<char>(kFirstDriveLetter + number); }

}  // namespace vorx::platform
