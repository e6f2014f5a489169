#include "platform/calendar.h"

#include <time.h>

#include <atomic>

namespace vorx::platform {
namespace {

// The offsets from UTC that mktime() has found last, without and with daylight saving.
std::atomic<long> recent_offsets[2];

// mktime() looks at the time zone's file on each call, and a large tree brings several times for
// each file. Nearly always a recent offset is the right one, which localtime_r() confirms cheaply.
std::optional<int64_t> TryRecentOffsets(std::tm fields) {
  const int dst = fields.tm_isdst;
  const int64_t wall_clock = timegm(&fields);
  for (const long offset : recent_offsets) {
    const std::optional<std::tm> local = ToLocalCalendar(wall_clock - offset);
    if (local && local->tm_gmtoff == offset && (dst < 0 || (dst > 0) == (local->tm_isdst > 0))) {
      return wall_clock - offset;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::tm> ToLocalCalendar(int64_t seconds) {
  const time_t time = seconds;
  std::tm fields;
  if (!HasCalendar(seconds) || !localtime_r(&time, &fields)) return std::nullopt;
  return fields;
}

int64_t FromLocalCalendar(std::tm fields) {
  if (const std::optional<int64_t> seconds = TryRecentOffsets(fields)) return *seconds;
  const int64_t seconds = mktime(&fields);
  if (!HasCalendar(seconds)) return -1;
  recent_offsets[fields.tm_isdst > 0] = fields.tm_gmtoff;
  return seconds;
}

}  // namespace vorx::platform
