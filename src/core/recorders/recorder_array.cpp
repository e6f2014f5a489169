#include "core/recorders/recorder_array.h"

#include <algorithm>

#include "core/api/vorx_api.h"
#include "foundation/time/stopwatch.h"

namespace vorx {
namespace {

// The kinds of underrun counter of drives that resume writing without a gap.
constexpr int32_t kResumingCounterKinds[] = {5, 6, 7, 14};

std::unique_ptr<DrvLockHelper> LockPatiently(CDRDriver& driver) {
  const CStopwatch stopwatch(Milliseconds(1000));
  auto lock = std::make_unique<DrvLockHelper>(&driver);
  while (!lock->ok() && !stopwatch.IsExpired()) {
    GetClock().SleepFor(Milliseconds(10));
    lock = std::make_unique<DrvLockHelper>(&driver);
  }
  return lock;
}

DriveError AwaitSettledState(CDRDriver& driver) {
  const CStopwatch stopwatch(Milliseconds(30000));
  for (;;) {
    const DriveError error = TestUnitReadyQuietly(driver);
    const bool settled =
        error == DriveError::Ok || IsNoMedium(error) || error == DriveError::DriveInUse;
    if (settled || stopwatch.IsExpired()) return error;
    GetClock().SleepFor(Milliseconds(200));
  }
}

bool HoldsNoUsableDisc(CDRDriver& driver) {
  const DriveError error = AwaitSettledState(driver);
  if (error == DriveError::MediumUnformatted) return false;
  if (error != DriveError::Ok && error != DriveError::MediumChanged) return true;
  const ScopedErrorRollback quiet;
  int32_t used_blocks = 0;
  return driver.ReadDiscStatus(used_blocks) == DriveError::DiscClosed;
}

// 0 when its protection is off or it does not count.
int32_t CounterKindOf(CDRDriver& driver) {
  if (driver.GetProperty(DriveProperty::UnderrunProtection) == 0) return 0;
  return driver.GetProperty(DriveProperty::UnderrunCounterKind);
}

}  // namespace

CRecorderStatus& CRecArray::Add(CRecorderInfo* recorder) {
  return *statuses_.emplace_back(std::make_unique<CRecorderStatus>(recorder));
}

CRecorderStatus& CRecArray::Add(CRecorderInfo* recorder, CDRDriver& driver) {
  return *statuses_.emplace_back(std::make_unique<CRecorderStatus>(recorder, driver));
}

void CRecArray::LockDrives(bool take) {
  for (const auto& status : statuses_) {
    status->drive_lock_ = take ? LockPatiently(status->driver()) : nullptr;
  }
}

void CRecArray::LockMCN(bool take) {
  for (const auto& status : statuses_) {
    status->mcn_lock_ = take ? std::make_unique<MCNLockHelper>(&status->driver()) : nullptr;
  }
}

int32_t CRecArray::LockTrays() {
  int32_t failures = 0;
  for (const auto& status : statuses_) {
    status->drive_lock_ = std::make_unique<DrvLockHelper>(
        &status->driver(), DriveLockOptions{.lock_medium = true, .burn_lock = true});
    if (!status->drive_lock_->ok()) ++failures;
  }
  return failures;
}

void CRecArray::UnlockTrays(bool eject_on_unlock) {
  for (const auto& status : statuses_) {
    status->driver().SetProperty(DriveProperty::EjectOnUnlock, eject_on_unlock);
    status->drive_lock_.reset();
    status->driver().SetProperty(DriveProperty::EjectOnUnlock, 0);
  }
}

void CRecArray::MarkAllForEject() {
  for (const auto& status : statuses_) status->eject_mark = true;
}

void CRecArray::EjectMarked(bool check_readiness, bool immediate, bool direct) {
  for (const auto& status : statuses_) {
    CDRDriver& driver = status->driver();
    const bool eject =
        check_readiness ? HoldsNoUsableDisc(driver) : status->eject_mark && status->participates;
    if (!eject) continue;
    if (direct) {
      driver.Eject(immediate);
    } else {
      GetVorxAPI().GetDriveLocker().CheckDriveAvailable(driver);
    }
    status->eject_mark = false;
  }
}

void CRecArray::AttachProgress(CProgress* progress) {
  for (const auto& status : statuses_) {
    status->driver().SetPropertyPtr(DriveProperty::Progress, progress);
  }
}

bool CRecArray::AllRecordersBufferProtected() const {
  return std::ranges::all_of(statuses_, [](const auto& status) {
    return std::ranges::count(kResumingCounterKinds, CounterKindOf(status->driver())) > 0;
  });
}

bool CRecArray::AnyRecorderLastErrorIs(DriveError error) const {
  return std::ranges::any_of(
      statuses_, [error](const auto& status) { return status->driver().GetLastError() == error; });
}

std::vector<CDRDriver*> CRecArray::CountingDrivers() const {
  std::vector<CDRDriver*> drivers;
  for (const auto& status : statuses_) {
    if (CounterKindOf(status->driver()) == 0) break;
    drivers.push_back(&status->driver());
  }
  return drivers;
}

int32_t CRecArray::MaxRecorderCounter() const {
  int32_t maximum = 0;
  for (CDRDriver* driver : CountingDrivers()) maximum = std::max(maximum, driver->GetCounter());
  return maximum;
}

void CRecArray::ResetRecorderCounters() {
  for (CDRDriver* driver : CountingDrivers()) driver->ResetCounter();
}

bool CRecArray::IsNameUnique(size_t index) const {
  const auto name_of = [](const auto& status) { return status->recorder().GetName(); };
  return index < size() && std::ranges::count(statuses_, name_of(statuses_[index]), name_of) == 1;
}

}  // namespace vorx
