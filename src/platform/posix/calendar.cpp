#include "platform/calendar.h"

#include <time.h>

#include <array>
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

// A tree's items share few distinct times, and each is asked for several times while the image is
// laid out, but localtime_r() costs hundreds of instructions. The C library changes its zone only
// in tzset() and its kin, which then also set the zone's names and offset that are checked here.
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
    if (zone == zone_) return;
    zone_ = zone;
    entries_ = {};
  }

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
  if (!HasCalendar(seconds)) return -1;
  recent_offsets[fields.tm_isdst > 0] = fields.tm_gmtoff;
  return seconds;
}

}  // namespace vorx::platform
