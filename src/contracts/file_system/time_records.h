// Between the engine's times and the time records of the public interfaces.
#pragma once

#include "foundation/time/portable_time.h"
#include "vorx/calendar_time.h"

namespace vorx {

// Local time; all zero for a time that has no calendar fields.
inline VORX_CALENDAR_TIME ToCalendarTime(CPortableTime time) {
  const std::tm t = time.GetLocalTm().value_or(std::tm{});
  return {t.tm_sec,  t.tm_min,  t.tm_hour, t.tm_mday, t.tm_mon,
          t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
}

inline CPortableTime FromCalendarTime(const VORX_CALENDAR_TIME& t) {
  constexpr int kFirstYear = 1900;
  return {t.year + kFirstYear, t.month + 1, t.day, t.hour, t.minute, t.second, t.daylightSaving};
}

}  // namespace vorx
