// Between the engine's times and the time records of the public interfaces.
#pragma once

#include "foundation/time/portable_time.h"
#include "vorx/calendar_time.h"
#include "vorx/file_system.h"

namespace vorx {

// All zero for a time that has no calendar fields.
inline VORX_CALENDAR_TIME ToCalendarTime(const std::optional<std::tm>& fields) {
  const std::tm t = fields.value_or(std::tm{});
  return {t.tm_sec,  t.tm_min,  t.tm_hour, t.tm_mday, t.tm_mon,
          t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
}

// In local time. Times without local fields, as those before 1970, are given in UTC, as
// FromCalendarTime() reads them, so that they pass through a record unchanged.
inline VORX_CALENDAR_TIME ToCalendarTime(CPortableTime time) {
  const std::optional<std::tm> local = time.GetLocalTm();
  return ToCalendarTime(local ? local : ToUtcFields(time));
}

inline CPortableTime FromCalendarTime(const VORX_CALENDAR_TIME& t) {
  const int year = t.year + platform::kTmBaseYear;
  const CPortableTime local(year, t.month + 1, t.day, t.hour, t.minute, t.second, t.daylightSaving);
  // No time that has local fields is -1.
  if (!local.IsTime64(-1)) return local;
  return CPortableTime::FromUtc(year, t.month + 1, t.day, t.hour, t.minute, t.second);
}

// The time that a file-system driver's record stands for.
inline CPortableTime FromFSTime(const VorxFSTime& t) {
  constexpr int64_t kSecondsPerHour = 3600;
  const CPortableTimeSpan offset((int64_t{t.zone_hours} + t.daylight_hours) * kSecondsPerHour);
  return CPortableTime::FromUtc(t.year, t.month, t.day, t.hour, t.minute, t.second) - offset;
}

// The one time that an imported entry keeps: that of its last change, else of its creation, else of
// the last access, else 0.
inline CPortableTime GetEntryTime(IVorxFileSystemEntry& entry) {
  VorxFSTime time{};
  const bool found = entry.GetModificationTime(&time) == FSResult::Ok ||
                     entry.GetCreationTime(&time) == FSResult::Ok ||
                     entry.GetAccessTime(&time) == FSResult::Ok;
  return found ? FromFSTime(time) : CPortableTime();
}

}  // namespace vorx
