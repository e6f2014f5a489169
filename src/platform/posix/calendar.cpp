#include "platform/calendar.h"

#include <time.h>

namespace vorx::platform {

std::optional<std::tm> ToLocalCalendar(int64_t seconds) {
  const time_t time = seconds;
  std::tm fields;
  if (!HasCalendar(seconds) || !localtime_r(&time, &fields)) return std::nullopt;
  return fields;
}

int64_t FromLocalCalendar(std::tm fields) {
  const int64_t seconds = mktime(&fields);
  return HasCalendar(seconds) ? seconds : -1;
}

}  // namespace vorx::platform
