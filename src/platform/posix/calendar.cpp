#include "platform/calendar.h"

#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <tuple>

namespace vorx::platform {
namespace {

// The offsets from UTC that mktime() has found last, without and with daylight saving.
std::atomic<long> recent_offsets[2];

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 60 * kSecondsPerMinute;
constexpr int kSecondsPerDay = 24 * kSecondsPerHour;
constexpr int kMonthsPerYear = 12;

bool HaveSameDate(const std::tm& a, const std::tm& b) {
  return std::tie(a.tm_year, a.tm_mon, a.tm_mday, a.tm_hour, a.tm_min, a.tm_sec) ==
         std::tie(b.tm_year, b.tm_mon, b.tm_mday, b.tm_hour, b.tm_min, b.tm_sec);
}

// The fields counted as UTC without leap seconds, as timegm() does in most zones, but without its
// hundreds of instructions. Nothing for fields outside their usual ranges.
std::optional<int64_t> CountPlainly(const std::tm& fields) {
  namespace chrono = std::chrono;
  const chrono::year_month_day date{chrono::year(fields.tm_year + kTmBaseYear),
                                    chrono::month(fields.tm_mon + 1),
                                    chrono::day(static_cast<unsigned>(fields.tm_mday))};
  if (fields.tm_mon < 0 || fields.tm_mon >= kMonthsPerYear || fields.tm_mday < 1 || !date.ok() ||
      !HasCalendar(chrono::sys_days(date).time_since_epoch().count() * int64_t{kSecondsPerDay})) {
    return std::nullopt;
  }
  return chrono::sys_days(date).time_since_epoch().count() * int64_t{kSecondsPerDay} +
         fields.tm_hour * kSecondsPerHour + fields.tm_min * kSecondsPerMinute + fields.tm_sec;
}

// mktime() looks at the time zone's file on each call, and a large tree brings several times for
// each file. Nearly always a recent offset is the right one, which localtime_r() confirms cheaply.
// Fields in their usual ranges must also come back as they were, which they do not in a zone with
// leap seconds: mktime() counts those.
std::optional<int64_t> TryRecentOffsets(std::tm fields) {
  const int dst = fields.tm_isdst;
  const std::optional<int64_t> plain = CountPlainly(fields);
  const int64_t wall_clock = plain ? *plain : timegm(&fields);
  for (const long offset : recent_offsets) {
    const std::optional<std::tm> local = ToLocalCalendar(wall_clock - offset);
    if (local && local->tm_gmtoff == offset && (dst < 0 || (dst > 0) == (local->tm_isdst > 0)) &&
        (!plain || HaveSameDate(*local, fields))) {
      return wall_clock - offset;
    }
  }
  return std::nullopt;
}

// Tells whether TZ may have changed since the last look, without searching the environment each
// time: the entry that held TZ, or the end of the environment when there was none, must be as it
// was. Setting or removing a variable replaces entries or moves the end.
class ZoneVariable {
 public:
  bool Changed() {
    if (environ == environment_ && environment_ && IsAsSeen()) return false;
    Look();
    return true;
  }

 private:
  static constexpr std::string_view kPrefix = "TZ=";

  bool IsAsSeen() const {
    if (!entry_) return (end_ == 0 || environment_[end_ - 1]) && environment_[end_] == nullptr;
    return environment_[index_] == entry_ && text_ == entry_;
  }

  void Look() {
    environment_ = environ;
    entry_ = nullptr;
    text_.clear();
    end_ = 0;
    if (!environment_) return;
    for (; environment_[end_]; ++end_) {
      if (std::string_view(environment_[end_]).starts_with(kPrefix)) {
        index_ = end_;
        entry_ = environment_[end_];
        text_ = entry_;
      }
    }
  }

  char** environment_ = nullptr;
  size_t end_ = 0;
  size_t index_ = 0;
  const char* entry_ = nullptr;
  std::string text_;
};

// A tree's items share few distinct times, and each is asked for several times while the image is
// laid out, but localtime_r() costs hundreds of instructions. The C library reads its zone again
// only when TZ has changed, in tzset() and its kin, which set the zone's names and offset.
class RecentLocalTimes {
 public:
  std::optional<std::tm> Find(int64_t seconds) {
    ForgetOnZoneChange();
    const Entry& entry = entries_[SlotOf(seconds)];
    if (!entry.used || entry.seconds != seconds) return std::nullopt;
    return entry.fields;
  }

  void Keep(int64_t seconds, const std::tm& fields) {
    entries_[SlotOf(seconds)] = {true, seconds, fields};
  }

  // After a call that may have read the zone again.
  void Forget() { entries_ = {}; }

 private:
  static constexpr size_t kSlotCount = 64;
  struct Entry {
    bool used = false;
    int64_t seconds = 0;
    std::tm fields{};
  };
  struct Zone {
    const char* standard_name = nullptr;
    const char* daylight_name = nullptr;
    long seconds_west = 0;
    int has_daylight = 0;

    bool operator==(const Zone&) const = default;
  };

  static size_t SlotOf(int64_t seconds) { return static_cast<uint64_t>(seconds) % kSlotCount; }

  void ForgetOnZoneChange() {
    const Zone zone{tzname[0], tzname[1], timezone, daylight};
    const bool variable_changed = variable_.Changed();
    if (zone == zone_ && !variable_changed) return;
    zone_ = zone;
    Forget();
  }

  ZoneVariable variable_;
  Zone zone_;
  std::array<Entry, kSlotCount> entries_{};
};

thread_local RecentLocalTimes recent_local_times;

}  // namespace

std::optional<std::tm> ToLocalCalendar(int64_t seconds) {
  if (!HasCalendar(seconds)) return std::nullopt;
  if (const std::optional<std::tm> known = recent_local_times.Find(seconds)) return known;
  const time_t time = seconds;
  std::tm fields;
  if (!localtime_r(&time, &fields)) return std::nullopt;
  recent_local_times.Keep(seconds, fields);
  return fields;
}

int64_t FromLocalCalendar(std::tm fields) {
  if (const std::optional<int64_t> seconds = TryRecentOffsets(fields)) return *seconds;
  const int64_t seconds = mktime(&fields);
  recent_local_times.Forget();
  if (!HasCalendar(seconds)) return -1;
  recent_offsets[fields.tm_isdst > 0] = fields.tm_gmtoff;
  return seconds;
}

}  // namespace vorx::platform
