/*
 * Splits a count of seconds into UTC calendar fields by std::chrono arithmetic, without the C
 * library's shared buffer or the time zone.
 */
#include "platform/calendar.h"

#include <chrono>

namespace vorx::platform {

std::optional<std::tm> ToUtcCalendar(int64_t seconds) {
  namespace chrono = std::chrono;
  if (!HasCalendar(seconds)) return std::nullopt;
  const chrono::sys_seconds time{chrono::seconds(seconds)};
  const chrono::sys_days day = chrono::floor<chrono::days>(time);
  const chrono::year_month_day date(day);
  const chrono::hh_mm_ss clock(time - day);

  // Zeroing leaves tm_isdst at 0, as UTC has no summer time.
  std::tm fields{};
  fields.tm_year = int(date.year()) - kTmBaseYear;
  fields.tm_mon = unsigned(date.month()) - 1;
  fields.tm_mday = unsigned(date.day());
  fields.tm_hour = clock.hours().count();
  fields.tm_min = clock.minutes().count();
  fields.tm_sec = clock.seconds().count();
  fields.tm_wday = chrono::weekday(day).c_encoding();
  // Counted from 0, so 1 February gives 31.
  fields.tm_yday = (day - chrono::sys_days(date.year() / 1 / 1)).count();
  return fields;
}

}  // namespace vorx::platform
