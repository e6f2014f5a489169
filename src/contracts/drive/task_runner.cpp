#include "contracts/drive/task_runner.h"

#include <algorithm>

#include "support/errors/text_error.h"
#include "support/threads/clock.h"

namespace vorx {
namespace {

constexpr uint32_t kAllDone = 100;

// Hears the driver's idle calls while a command runs.
class EstimatedProgress final : public CProgress {
 public:
  explicit EstimatedProgress(const CTaskActionArray& tasks) : tasks_(tasks) {}

  void Idle() override {
    tasks_.progress->Idle();
    if (tasks_.expected_duration.count() <= 0) return;
    const int64_t done = (GetClock().Now() - start_) * kAllDone / tasks_.expected_duration;
    tasks_.progress->SetProgress(std::min<int64_t>(done, kAllDone - 1), kAllDone);
  }

 private:
  const CTaskActionArray& tasks_;
  const decltype(GetClock().Now()) start_ = GetClock().Now();
};

DriveError Format(CDRDriver& driver, uint32_t format_type) {
  FormatRequest request{.format_type = static_cast<uint8_t>(format_type)};
  const DriveError error = driver.GetCurrentProfile(request.profile);
  return error != DriveError::Ok ? error : driver.RunFormatCommand(request);
}

DriveError Perform(CDRDriver& driver, TaskKind kind, uint32_t parameter) {
  switch (kind) {
    case TaskKind::None: return DriveError::Ok;
    case TaskKind::Format: return Format(driver, parameter);
    case TaskKind::CloseTrack: return driver.CloseTrackOrSession(CloseFunction::Track, parameter);
    case TaskKind::CloseOpenSession:
    case TaskKind::CloseSession: return driver.CloseTrackOrSession(CloseFunction::Session, 0);
    case TaskKind::CloseDisc: return driver.CloseTrackOrSession(CloseFunction::Disc, 0);
    case TaskKind::CloseDiscPadded: return driver.CloseTrackOrSession(CloseFunction::DiscPadded, 0);
  }
  return DriveError::InvalidParameter;
}

void Execute(CTaskAction& action, CProgress* progress) {
  CDRDriver& driver = *action.driver;
  const bool locked =
      !driver.GetProperty(DriveProperty::TrayLocked) && driver.LockMedium(true) == DriveError::Ok;
  if (progress) driver.SetPropertyPtr(DriveProperty::Progress, progress);
  action.result = Perform(driver, action.kind, action.parameter);
  if (progress) driver.SetPropertyPtr(DriveProperty::Progress, nullptr);
  if (locked && action.release_medium) driver.LockMedium(false);
  action.medium_left_locked = locked && !action.release_medium;
}

}  // namespace

void ExecuteActions(CTaskActionArray& tasks) {
  EstimatedProgress estimate(tasks);
  for (CTaskAction& action : tasks.actions) {
    action.result = DriveError::NoDrive;
    if (action.driver) Execute(action, tasks.progress ? &estimate : nullptr);
    if (action.result != DriveError::Ok) AddTextError(action.name + u" failed.");
  }
  if (tasks.progress) tasks.progress->SetProgress(kAllDone, kAllDone);
}

}  // namespace vorx
