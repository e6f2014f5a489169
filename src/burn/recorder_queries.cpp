/*
 * Answers questions about a burn's recorders by reading drive properties, speed lists, capacities
 * and track data through each recorder's driver. The functions keep no state of their own. Those
 * that take the whole array combine the answers of its recorders, and those that take one driver
 * turn a failed query into NONE, an empty optional or a fallback value.
 */
#include "burn/recorder_queries.h"

#include "core/devices/rounding.h"
#include "core/devices/speed_list.h"
#include "core/devices/speeds.h"

namespace vorx {
namespace {

// Blocks taken up by a full lead-out: the first value applies when the session count is 1, the
// second otherwise.
constexpr int32_t kFirstLeadOutBlocks = 6750;
constexpr int32_t kLaterLeadOutBlocks = 2250;

// Their free space need not lie behind the next writable address.
constexpr auto kMediaThatCountFreeBlocks =
    DISC_MEDIA_TYPE::BD_ANY_R | DISC_MEDIA_TYPE::BD_ROM | DISC_MEDIA_TYPE::DVD_M_R9;

// Without disc information or tracks `last` is -1 and the answer is 0.
int32_t EndOfLastTrack(CDRDriver& driver) {
  const std::unique_ptr<CTrackInfo> disc = driver.GetDiscInfo(/*reread=*/false);
  const int32_t last = disc ? disc->GetTrackCount() - 1 : -1;
  return last < 0 ? 0 : disc->GetTrackStart(last) + disc->GetTrackLength(last);
}

}  // namespace

int CountRecorders(const CRecArray& recorders, DriveProperty property) {
  return CountRecorders(recorders, property, [](int32_t value) { return value != 0; });
}

// True for an empty array as well, since 0 equals 0.
bool AllRecordersHave(const CRecArray& recorders, DriveProperty property) {
  return CountRecorders(recorders, property) == std::ssize(recorders);
}

void SetOnAllRecorders(const CRecArray& recorders, DriveProperty property, int32_t value) {
  for (const auto& status : recorders) status->driver().SetProperty(property, value);
}

CRecorderStatus* FindFirstRealRecorder(const CRecArray& recorders) {
  const auto found = std::ranges::find(recorders, false, &CRecorderStatus::IsImageRecorder);
  return found == recorders.end() ? nullptr : found->get();
}

// One matching bit is enough when `flags` combines several.
bool HasDiscFlag(CDRDriver& driver, int32_t flags) {
  return (driver.GetProperty(DriveProperty::DiscFlags) & flags) != 0;
}

DISC_MEDIA_TYPE GetMediumInDrive(CDRDriver& driver) {
  MediumTypes types;
  return driver.GetMediumTypes(types) == DriveError::Ok ? types.in_drive : DISC_MEDIA_TYPE::NONE;
}

bool IsFastestSpeed(int32_t speed) {
  return speed == kMaxSpeed || speed == kMmcMaxSpeed || speed == -1;
}

// Intersects the speed lists of the real recorders. `common` stays unset when there is none, which
// differs from an empty intersection. The search relies on ascending entries: with 2770, 5540 and
// 11080 in common, 8000 gives 11080, and so does 20000.
int32_t GetCommonWriteSpeed(const CRecArray& recorders, int32_t wanted) {
  std::optional<MediumCapabilitySet> common;
  for (const auto& status : recorders) {
    if (status->IsImageRecorder()) continue;
    MediumCapabilitySet speeds;
    BuildWriteSpeedList(speeds, &status->driver());
    common = common ? MediumCapabilitySet::Intersect(*common, speeds) : speeds;
  }
  if (!common) return wanted;
  if (common->entries.empty()) return 0;
  const auto found = std::ranges::lower_bound(common->entries, wanted, {}, &SpeedEntry::speed);
  return found != common->entries.end() ? found->speed : common->entries.back().speed;
}

int32_t SpeedToSpeedFactor(int32_t speed, CDRDriver& driver) {
  const int32_t base = driver.GetProperty(DriveProperty::BaseSpeed);
  const int32_t single = std::max(SingleSpeed(base > 0 ? base : kCdBaseSpeed), 1);
  constexpr int32_t kHalfUp = 50;
  // Adding half of 1x before dividing rounds to the nearest factor: with 1x at 1385, a speed of
  // 5520 gives (5520 + 692) / 1385 = 4.
  return (RoundToMultiple(speed, single / 10, kHalfUp) + single / 2) / single;
}

std::optional<DiscCapacity> GetDiscCapacityAdjusted(CDRDriver& driver, bool adjust,
                                                    int32_t session_count) {
  DiscCapacity capacity;
  if (driver.GetCapacity(capacity) != DriveError::Ok) return std::nullopt;
  const int32_t short_lead_out = driver.GetProperty(DriveProperty::ShortLeadOut);
  if (adjust && short_lead_out != 0 && driver.GetProperty(DriveProperty::RawWriting) != 0) {
    // With one session and a short lead-out of 1000 blocks this saves 6750 - 1000 = 5750.
    const int32_t saved =
        (session_count == 1 ? kFirstLeadOutBlocks : kLaterLeadOutBlocks) - short_lead_out;
    capacity.usable += saved;
    // A total of 0 is left as it is rather than turned into the saving alone.
    if (capacity.total != 0) capacity.total += saved;
  }
  return capacity;
}

std::optional<DiscUsage> GetDiscFreeAndUsedBlocks(CDRDriver& driver, DISC_MEDIA_TYPE medium) {
  DiscCapacity capacity;
  if (driver.GetCapacity(capacity) != DriveError::Ok) return std::nullopt;
  if (HasAny(medium, kMediaThatCountFreeBlocks)) {
    int32_t free = 0;
    if (driver.QueryProperty(DriveProperty::FreeBlocks, &free) != DriveError::Ok)
      return std::nullopt;
    return DiscUsage{free, std::max(capacity.usable - free, 0)};
  }
  int32_t next = 0;
  if (driver.GetNextWritableAddress(TRM_DATA_MODE1, AddressMethod::DiscAtOnce, next) !=
      DriveError::Ok) {
    // With no writable address there is no free space, so the used part ends with the last track.
    return DiscUsage{0, EndOfLastTrack(driver)};
  }
  // A negative address would make the free space larger than the usable capacity.
  next = std::max(next, 0);
  return DiscUsage{std::max(capacity.usable - next, 0), next};
}

}  // namespace vorx
