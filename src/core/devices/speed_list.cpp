#include "core/devices/speed_list.h"

#include <algorithm>
#include <optional>

#include "core/devices/medium_filter.h"
#include "core/devices/rounding.h"
#include "core/devices/write_modes.h"
#include "support/media_info.h"

namespace vorx {
namespace {

constexpr int32_t kCdSpeeds[] = {600, 1200, 1800, 2400, 3600, 4800, 7200};
constexpr int32_t kDvdSpeeds[] = {3324, 5540, 11080, 22160};
constexpr int32_t kBluRaySpeeds[] = {4495, 8990, 17980, 35960};

struct UsualSpeeds {
  DISC_MEDIA_TYPE family;
  int32_t base_speed;
  std::span<const int32_t> speeds;
};

constexpr UsualSpeeds kUsualSpeeds[] = {
    {DISC_MEDIA_TYPE::CD, kCdBaseSpeed, kCdSpeeds},
    {DISC_MEDIA_TYPE::DVD_ANY, kDvdBaseSpeed, kDvdSpeeds},
    {DISC_MEDIA_TYPE::BD, kBluRayBaseSpeed, kBluRaySpeeds},
};

constexpr SpeedEntry kMaximumEntry = {kMaxSpeed, 1024, SpeedKind::Read};

bool IsMaximum(int32_t speed) { return speed == kMaxSpeed || speed == kMmcMaxSpeed; }

int32_t BaseSpeedOf(CDRDriver& driver) {
  const int32_t base_speed = driver.GetProperty(DriveProperty::BaseSpeed);
  return base_speed != 0 ? base_speed : kCdBaseSpeed;
}

std::vector<int32_t> ListedSpeeds(CDRDriver& driver, DriveProperty property) {
  std::vector<int32_t> speeds = driver.GetList(property);
  speeds.erase(std::ranges::find_if(speeds, [](int32_t speed) { return speed <= 0; }),
               speeds.end());
  return speeds;
}

// For a driver without a list: asks for the next lower speed for as long as they fall.
std::vector<int32_t> StepDown(CDRDriver& driver, DriveProperty next, int32_t from, int32_t step) {
  std::vector<int32_t> speeds;
  for (int32_t speed = from; speed > 0; from = speed) {
    if (driver.QueryProperty(next, &speed) != DriveError::Ok) break;
    speed = RoundToMultiple(speed, step, kRoundToNearest);
    if (speed < 1 || speed >= from) break;
    speeds.push_back(speed);
  }
  return speeds;
}

void AddOfferedWriteSpeeds(MediumCapabilitySet& list, CDRDriver& driver, WriteMode mode) {
  const int32_t base_speed = BaseSpeedOf(driver);
  const auto add = [&](int32_t speed) { list.AddUnique({speed, base_speed, SpeedKind::Write}); };

  const std::optional<DriveProperty> own_list = GetSpecialWriteModeAuxProperty(mode);
  int32_t maximum = kUnlimitedSpeed;
  if (!own_list) {
    if (driver.QueryProperty(DriveProperty::MaxWriteSpeed, &maximum) != DriveError::Ok) {
      maximum = driver.GetProperty(DriveProperty::WriteSpeed);
    }
    if (maximum > 0 && maximum < kMaxSpeed) add(maximum);
  }

  std::vector<int32_t> speeds = ListedSpeeds(driver, own_list.value_or(DriveProperty::WriteSpeeds));
  if (speeds.empty() && !own_list) {
    speeds = StepDown(driver, DriveProperty::NextWriteSpeed, maximum, SingleSpeed(base_speed) / 10);
  }
  for (int32_t speed : speeds) {
    if (speed == kBestSpeed || speed < maximum) add(speed);
  }
}

void AddUsualWriteSpeeds(MediumCapabilitySet& list, DISC_MEDIA_TYPE media) {
  for (const UsualSpeeds& usual : kUsualSpeeds) {
    if (usual.family != GetCompilationMediumType(media)) continue;
    for (int32_t speed : usual.speeds) list.AddUnique({speed, usual.base_speed, SpeedKind::Write});
  }
  list.AddUnique(kMaximumEntry);
}

}  // namespace

MediumCapabilitySet MediumCapabilitySet::Intersect(const MediumCapabilitySet& a,
                                                   const MediumCapabilitySet& b) {
  MediumCapabilitySet common;
  for (const SpeedEntry& entry : b.entries) {
    if (a.Contains(entry.speed)) common.AddUnique(entry);
  }
  return common;
}

bool MediumCapabilitySet::Contains(int32_t speed) const {
  return std::ranges::find(entries, speed, &SpeedEntry::speed) != entries.end();
}

void MediumCapabilitySet::AddUnique(const SpeedEntry& entry) {
  if (!Contains(entry.speed)) entries.push_back(entry);
}

void MediumCapabilitySet::RemoveMaximumEntries() {
  std::erase_if(entries, [](const SpeedEntry& entry) { return IsMaximum(entry.speed); });
}

void MediumCapabilitySet::Sort() { std::ranges::sort(entries, {}, &SpeedEntry::speed); }

void BuildWriteSpeedList(MediumCapabilitySet& list, CDRDriver* driver, WriteMode mode,
                         bool set_valid) {
  if (!driver || !driver->GetProperty(DriveProperty::CanWrite) || driver->IsImageRecorder()) return;
  if (set_valid) SetValidMediumType(*driver, /*for_writing=*/true);

  MediumTypes types;
  driver->GetMediumTypes(types);
  const bool media_unknown = types.writable == DISC_MEDIA_TYPE::NONE;
  const DISC_MEDIA_TYPE filter = GetMediumFilter(*driver);
  if (media_unknown || HasAny(types.writable, filter)) AddOfferedWriteSpeeds(list, *driver, mode);
  if (media_unknown || list.entries.empty()) AddUsualWriteSpeeds(list, filter);
  list.filled = true;
  list.Sort();
}

void BuildWriteSpeedListForRecorders(MediumCapabilitySet& list,
                                     std::span<CRecorderInfo* const> recorders, bool set_valid) {
  for (CRecorderInfo* recorder : recorders) {
    if (!recorder->IsRecorder()) continue;
    CDRDriver* driver = recorder->GetDriver();
    MediumTypes types;
    if (driver->GetMediumTypes(types) == DriveError::Ok &&
        !HasAny(types.in_drive, list.medium_filter)) {
      list.filled = true;
    } else {
      BuildWriteSpeedList(list, driver, WriteMode::TrackAtOnce, set_valid);
    }
  }
}

void BuildReadSpeedList(MediumCapabilitySet& list, CDRDriver* driver, bool set_valid) {
  if (driver == nullptr || driver->IsImageRecorder()) return;
  const DriveError readiness = driver->TestUnitReady();
  if (readiness != DriveError::Ok && !IsNoMedium(readiness)) return;
  if (set_valid) SetValidMediumType(*driver, /*for_writing=*/false);

  const int32_t base_speed = BaseSpeedOf(*driver);
  const int32_t step = SingleSpeed(base_speed);
  const int32_t fastest = driver->GetProperty(DriveProperty::MaxReadSpeed);
  const int32_t top =
      IsMaximum(fastest) ? fastest : RoundToMultiple(fastest, step, kRoundToNearest);
  if (top > 0 && !IsMaximum(fastest)) list.AddUnique({top, base_speed, SpeedKind::Read});

  std::vector<int32_t> speeds = ListedSpeeds(*driver, DriveProperty::ReadSpeeds);
  if (speeds.empty()) speeds = StepDown(*driver, DriveProperty::NextReadSpeed, fastest, step);
  for (int32_t speed : speeds) {
    speed = RoundToMultiple(speed, step, kRoundToNearest);
    if (speed >= 1 && speed <= top) list.AddUnique({speed, base_speed, SpeedKind::Read});
  }
  list.Sort();
}

}  // namespace vorx
