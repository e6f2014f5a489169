#include "platform/calendar.h"

#include <time.h>

namespace vorx::platform {

std::optional<std::tm> ToLocalCalendar(int64_t seconds) {
  const __time64_t time = seconds;
  // The runtime keeps the result for each thread apart.
  const std::tm* fields = HasCalendar(seconds) ? _localtime64(&time) : nullptr;
  if (!fields) return std::nullopt;
  return *fields;
}

int64_t FromLocalCalendar(std::tm fields) {
  const int64_t seconds = _mktime64(&fields);
  return HasCalendar(seconds) ? seconds : -1;
}

}  // namespace vorx::platform
