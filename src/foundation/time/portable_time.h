// Calendar times, to the second.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>

#include "platform/calendar.h"

namespace vorx {

using platform::SystemTime;

// Windows' file time: 100-nanosecond ticks since 1601-01-01 00:00:00 UTC.
struct FileTime {
  uint64_t ticks = 0;

  friend bool operator==(FileTime, FileTime) = default;
};

class CPortableTimeSpan {
 public:
  constexpr explicit CPortableTimeSpan(int64_t seconds = 0) : seconds_(seconds) {}
  constexpr CPortableTimeSpan(int days, int hours, int minutes, int seconds)
      : seconds_(((int64_t{days} * 24 + hours) * 60 + minutes) * 60 + seconds) {}

  constexpr int64_t GetSeconds() const { return seconds_; }

 private:
  int64_t seconds_;
};

// Seconds since 1970-01-01 00:00:00 UTC, with the part of a second where the time's source keeps
// one. Only times from then to the year 3000 have calendar fields; those count whole seconds.
class CPortableTime {
 public:
  // For `dst`, which is as std::tm's tm_isdst: let the time zone's rules decide.
  static constexpr int kDstUnknown = -1;

  constexpr CPortableTime() = default;
  constexpr explicit CPortableTime(int64_t seconds) : seconds_(seconds) {}
  // `nanoseconds` below a second.
  constexpr CPortableTime(int64_t seconds, uint32_t nanoseconds)
      : seconds_(seconds), nanoseconds_(nanoseconds) {}
  // A file's time, as the system keeps it.
  constexpr explicit CPortableTime(platform::FileStamp stamp)
      : CPortableTime(stamp.seconds, stamp.nanoseconds) {}
  // From local fields (month 1 to 12). The value is -1 when they name no time in range.
  CPortableTime(int year, int month, int day, int hour, int minute, int second,
                int dst = kDstUnknown);
  explicit CPortableTime(const SystemTime& local, int dst = kDstUnknown);
  explicit CPortableTime(FileTime utc);

  static CPortableTime Now();
  // From UTC fields, whatever the local time zone; also for times before 1970.
  static CPortableTime FromUtc(int year, int month, int day, int hour, int minute, int second);

  // Fields of the local time. Where there are none the year is 2000 and the others are 0.
  int GetYear() const;
  int GetMonth() const;  // 1 to 12
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;

  std::optional<std::tm> GetLocalTm() const { return platform::ToLocalCalendar(seconds_); }
  std::optional<std::tm> GetUtcTm() const { return platform::ToUtcCalendar(seconds_); }
  std::optional<SystemTime> GetSystemTime() const;  // local
  FileTime GetFileTime() const;

  // How far local time is ahead of UTC at this time, daylight saving included; 0 without fields.
  int GetUtcOffsetMinutes() const;

  // Whole seconds; these three leave the part of a second alone.
  constexpr int64_t GetTime64() const { return seconds_; }
  constexpr void SetTime64(int64_t seconds) { seconds_ = seconds; }
  constexpr bool IsTime64(int64_t seconds) const { return seconds_ == seconds; }
  constexpr uint32_t GetNanoseconds() const { return nanoseconds_; }

  friend constexpr auto operator<=>(CPortableTime, CPortableTime) = default;
  constexpr CPortableTime operator+(CPortableTimeSpan span) const {
    return CPortableTime(seconds_ + span.GetSeconds(), nanoseconds_);
  }
  constexpr CPortableTime operator-(CPortableTimeSpan span) const {
    return CPortableTime(seconds_ - span.GetSeconds(), nanoseconds_);
  }
  constexpr CPortableTimeSpan operator-(CPortableTime other) const {
    return CPortableTimeSpan(seconds_ - other.seconds_);
  }

 private:
  int64_t seconds_ = 0;
  uint32_t nanoseconds_ = 0;
};

// How far local time is ahead of UTC now, in whole hours, truncated toward zero.
int GetUtcOffsetHours();

// The fields of any time in UTC, also before 1970, as std::tm has them (tm_isdst is 0, tm_yday is
// not set). A time outside the years 1 to 9999 has those of the nearest of its seconds.
std::tm ToUtcFields(CPortableTime time);

}  // namespace vorx
