// Calendar fields of a time in seconds since 1970-01-01 00:00:00 UTC. Any thread may call these.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>

namespace vorx::platform {

constexpr int kTmBaseYear = 1900;  // what std::tm counts its years from

// Times from 1970 to the end of the year 3000 have calendar fields.
constexpr bool HasCalendar(int64_t seconds) { return seconds >= 0 && seconds < 32'535'216'000; }

std::optional<std::tm> ToLocalCalendar(int64_t seconds);
std::optional<std::tm> ToUtcCalendar(int64_t seconds);

// Reads the fields as local time, normalising them as mktime() does; -1 for a time without fields.
int64_t FromLocalCalendar(std::tm fields);

// A time of a file: seconds since 1970, UTC, and the part of a second that the volume keeps.
struct FileStamp {
  int64_t seconds = 0;
  uint32_t nanoseconds = 0;

  friend auto operator<=>(const FileStamp&, const FileStamp&) = default;
};

// A date and time in the fields of Windows' SYSTEMTIME.
struct SystemTime {
  uint16_t year = 0;
  uint16_t month = 0;        // 1 to 12
  uint16_t day_of_week = 0;  // 0 is Sunday
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;

  friend bool operator==(const SystemTime&, const SystemTime&) = default;
};

}  // namespace vorx::platform
