/*
 * Converts between seconds since 1970 in UTC, calendar fields and file-time ticks. Local fields
 * come from the platform's calendar, which may have none for a time; the getters then answer fixed
 * substitutes. FromUtc() and ToUtcFields() calculate with std::chrono instead, so they also serve
 * times before 1970. The offset from UTC builds on both ways, by reading local fields back as if
 * they were UTC.
 */
#include "foundation/time/portable_time.h"

#include <algorithm>
#include <chrono>

namespace vorx {
namespace {

using platform::kTmBaseYear;

constexpr uint64_t kFileTimeTicksPerSecond = 10'000'000;
// 369 years with 89 leap days: 134,774 days of 86,400 seconds.
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
constexpr int kYearWithoutFields = 2000;

int LocalField(CPortableTime time, int std::tm::*field) {
  // An empty std::tm stands in when there are no local fields, which makes the answer 0.
  return time.GetLocalTm().value_or(std::tm{}).*field;
}

}  // namespace

CPortableTime::CPortableTime(int year, int month, int day, int hour, int minute, int second,
                             int dst)
    : seconds_(platform::FromLocalCalendar({.tm_sec = second,
                                            .tm_min = minute,
                                            .tm_hour = hour,
                                            .tm_mday = day,
                                            .tm_mon = month - 1,
                                            .tm_year = year - kTmBaseYear,
                                            .tm_isdst = dst})) {}

CPortableTime::CPortableTime(const SystemTime& local, int dst)
    : CPortableTime(local.year, local.month, local.day, local.hour, local.minute, local.second,
                    dst) {}

// Both count in UTC, so the time zone and daylight saving play no part.
CPortableTime::CPortableTime(FileTime utc)
    : seconds_(static_cast<int64_t>(utc.ticks / kFileTimeTicksPerSecond) - kSecondsFrom1601To1970) {
}

CPortableTime CPortableTime::Now() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The part of a second is dropped, so two calls within the same second compare equal.
  return CPortableTime(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

CPortableTime CPortableTime::FromUtc(int year, int month, int day, int hour, int minute,
                                     int second) {
  namespace chrono = std::chrono;
  // Adding months carries into the year: month 13 of 2023 becomes January 2024, and month 0
  // becomes December 2022.
  const chrono::year_month start = chrono::year(year) / chrono::January + chrono::months(month - 1);
  // The day is added as a plain number and may run past its month: 31 April becomes 1 May.
  const int days = chrono::sys_days(start / 1).time_since_epoch().count() + day - 1;
  return CPortableTime(CPortableTimeSpan(days, hour, minute, second).GetSeconds());
}

int CPortableTime::GetYear() const {
  const std::optional<std::tm> local = GetLocalTm();
  return local ? local->tm_year + kTmBaseYear : kYearWithoutFields;
}

int CPortableTime::GetMonth() const {
  const std::optional<std::tm> local = GetLocalTm();
  return local ? local->tm_mon + 1 : 0;
}

int CPortableTime::GetDay() const { return LocalField(*this, &std::tm::tm_mday); }
int CPortableTime::GetHour() const { return LocalField(*this, &std::tm::tm_hour); }
int CPortableTime::GetMinute() const { return LocalField(*this, &std::tm::tm_min); }
int CPortableTime::GetSecond() const { return LocalField(*this, &std::tm::tm_sec); }

std::optional<SystemTime> CPortableTime::GetSystemTime() const {
  const std::optional<std::tm> local = GetLocalTm();
  if (!local) return std::nullopt;
  SystemTime time;
  time.year = local->tm_year + kTmBaseYear;
  time.month = local->tm_mon + 1;
  time.day_of_week = local->tm_wday;
  time.day = local->tm_mday;
  time.hour = local->tm_hour;
  time.minute = local->tm_min;
  time.second = local->tm_sec;
  return time;
}

FileTime CPortableTime::GetFileTime() const {
  // The latest second whose tick count still fits in an int64_t. Clamping to it prevents overflow
  // in the product below, and the lower bound turns times before 1601 into 0 ticks instead of a
  // negative number.
  constexpr int64_t kLatest = INT64_MAX / kFileTimeTicksPerSecond - kSecondsFrom1601To1970;
  const int64_t seconds = std::clamp(seconds_, -kSecondsFrom1601To1970, kLatest);
  return {(seconds + kSecondsFrom1601To1970) * kFileTimeTicksPerSecond};
}

int CPortableTime::GetUtcOffsetMinutes() const {
  const std::optional<SystemTime> local = GetSystemTime();
  if (!local) return 0;
  // Two hours ahead of UTC, 12:00 UTC has the local fields 14:00. Read as UTC they name a moment
  // 7200 seconds later, which gives 120 minutes.
  const CPortableTime as_utc =
      FromUtc(local->year, local->month, local->day, local->hour, local->minute, local->second);
  return static_cast<int>((as_utc - *this).GetSeconds() / 60);
}

// An offset of -210 minutes gives -3.
int GetUtcOffsetHours() { return CPortableTime::Now().GetUtcOffsetMinutes() / 60; }

std::tm ToUtcFields(CPortableTime time) {
  using namespace std::chrono;
  constexpr int64_t kStartOfYear1 = -62135596800;
  constexpr int64_t kEndOfYear9999 = 253402300799;
  const sys_seconds moment{seconds{std::clamp(time.GetTime64(), kStartOfYear1, kEndOfYear9999)}};
  // Rounds down also before 1970: second -1 belongs to 1969-12-31 and leaves 23:59:59. Truncation
  // toward zero would pick 1970-01-01 and leave a negative time of day.
  const sys_days midnight = floor<days>(moment);
  const year_month_day date{midnight};
  const hh_mm_ss clock{moment - midnight};
  // std::tm counts months from 0 and weekdays from Sunday as 0; c_encoding() numbers weekdays the
  // same way.
  return {.tm_sec = static_cast<int>(clock.seconds().count()),
          .tm_min = static_cast<int>(clock.minutes().count()),
          .tm_hour = static_cast<int>(clock.hours().count()),
          .tm_mday = static_cast<int>(unsigned{date.day()}),
          .tm_mon = static_cast<int>(unsigned{date.month()}) - 1,
          .tm_year = int{date.year()} - platform::kTmBaseYear,
          .tm_wday = static_cast<int>(weekday{midnight}.c_encoding()),
          .tm_isdst = 0};
}

}  // namespace vorx
