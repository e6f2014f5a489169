#include "burn/wait/wait_for_discs.h"

#include <list>
#include <utility>

#include "burn/wait/dlg_wait_cd.h"
#include "contracts/drive/detached_progress.h"
#include "robots/gui_managers.h"
#include "robots/robo_association.h"
#include "support/threads/worker_thread.h"

namespace vorx {
namespace {

constexpr Milliseconds kPatience = std::chrono::minutes(1);  // with a drive that is not ready
constexpr Milliseconds kRetryPause{500};
constexpr Milliseconds kTrayPause{1000};
constexpr Milliseconds kReloadPatience{10000};
constexpr Milliseconds kRobotPause{1000};  // between the questions whether the robots are busy

// One recorder's tests. The second half of them runs beside those of the other recorders.
class CWaitCDQueueEntry {
 public:
  CWaitCDQueueEntry(IBurnContext& context, size_t index, const IDiscStamp* stamp)
      : index_(index),
        driver_(context.GetRecorder(index).driver()),
        dialog_(context, index, stamp),
        thread_(u"WaitCD", [this] { result_ = dialog_.CheckWriteConditions(); }) {}

  void StartCheck() {
    result_ = dialog_.CheckDisc();
    if (result_ != DiscTest::Accepted) return;
    result_ = DiscTest::Abort;  // should the thread fail
    detached_.emplace(driver_);
    thread_.StartThread();
  }

  DiscTest FinishCheck() {
    thread_.WaitForThreadEnd();
    detached_.reset();
    return result_;
  }

  bool RunUserWait() { return dialog_.WaitLoop(); }

  size_t index() const { return index_; }
  CDRDriver& driver() { return driver_; }
  // How often a robot was asked for a disc for this recorder.
  int32_t attempts = 0;

 private:
  const size_t index_;
  CDRDriver& driver_;
  CDlgWaitCD dialog_;
  DiscTest result_ = DiscTest::Abort;
  std::optional<DetachedProgress> detached_;
  WorkerThread thread_;
};

using Queue = std::list<CWaitCDQueueEntry>;

// The robots of one wait, and the discs they are to take out and bring.
class RobotWait {
 public:
  RobotWait(IBurnContext& context, const WaitRobots& robots) : context_(context), robots_(robots) {}

  // The robot of a recorder that has one and an association; null otherwise.
  CAbstractRoboGuiManager* RobotOf(size_t index) const;
  // Whether the user must bring the disc after all.
  bool NeedsUser(CWaitCDQueueEntry& entry, DiscTest result, const CStopwatch& patience) const;
  void AskForDisc(CWaitCDQueueEntry& entry, DiscTest result, CAbstractRoboGuiManager& robot);
  // After a pass that was not given up. False when the robots fail.
  bool RunStep(Queue& queue, CStopwatch& patience);
  // Before the trays are opened for a wait that was given up.
  bool BeginAbort();
  void EndAbort(bool robots_set_active);

  bool HasGlobal() const { return robots_.global != nullptr; }

 private:
  bool IsLoaded(const CAbstractRoboGuiManager* robot) const {
    return std::ranges::count(loaded_, robot) > 0;
  }
  // False when the robots answer `done` with 0.
  bool Activate(std::vector<CAbstractRoboGuiManager*>& robots, bool to_loaded);
  void WaitWhileBusy() const;

  IBurnContext& context_;
  const WaitRobots& robots_;
  std::vector<CAbstractRoboGuiManager*> unload_;
  std::vector<CAbstractRoboGuiManager*> load_;
  std::list<CAbstractRoboGuiManager*> loaded_;
};

CAbstractRoboGuiManager* RobotWait::RobotOf(size_t index) const {
  if (index >= robots_.recorders.size() || !robots_.recorders[index]) return nullptr;
  if (!GetRoboAssociation(context_.GetRecorder(index).recorder())) return nullptr;
  return robots_.recorders[index];
}

bool RobotWait::NeedsUser(CWaitCDQueueEntry& entry, DiscTest result,
                          const CStopwatch& patience) const {
  CAbstractRoboGuiManager* robot = RobotOf(entry.index());
  if (!robot) return true;
  const int32_t limit =
      GetRoboAssociation(context_.GetRecorder(entry.index()).recorder())->attempt_limit();
  if (limit > 0 && entry.attempts >= limit) return true;
  return result == DiscTest::NoMedium && IsLoaded(robot) && patience.IsExpired();
}

// The caller is not asked whether a rewritable disc may be replaced: the robot takes it out.
void RobotWait::AskForDisc(CWaitCDQueueEntry& entry, DiscTest result,
                           CAbstractRoboGuiManager& robot) {
  if (result == DiscTest::NoMedium) {
    if (IsLoaded(&robot)) return;
  } else {
    unload_.push_back(&robot);
    context_.GetRecorder(entry.index()).eject_mark = true;
  }
  load_.push_back(&robot);
  ++entry.attempts;
}

void RobotWait::WaitWhileBusy() const {
  while (robots_.global->IsBusy()) GetClock().SleepFor(kRobotPause);
}

bool RobotWait::Activate(std::vector<CAbstractRoboGuiManager*>& robots, bool to_loaded) {
  robots_.global->SetAllRecordersActive(false);
  const bool any = !robots.empty();
  for (CAbstractRoboGuiManager* robot : robots) {
    robot->SetActive(1);
    if (to_loaded) loaded_.push_front(robot);
  }
  robots.clear();
  if (!any) return true;
  WaitWhileBusy();
  return to_loaded ? robots_.global->WantsTraysLoaded() != 0 : robots_.global->OnCopyFailed() != 0;
}

bool RobotWait::RunStep(Queue& queue, CStopwatch& patience) {
  context_.GetRecorders().EjectMarked(/*check_readiness=*/false, /*immediate=*/false,
                                      /*direct=*/true);
  const bool had_loads = !load_.empty();
  bool succeeded = Activate(unload_, /*to_loaded=*/false);
  if (succeeded) {
    succeeded = Activate(load_, /*to_loaded=*/true);
    if (had_loads) patience.Start(kPatience);
  }
  if (succeeded) {
    for (CWaitCDQueueEntry& entry : queue) {
      const DiscTest result = entry.FinishCheck();
      const bool needs_disc = result == DiscTest::WrongDisc || result == DiscTest::NoMedium;
      if (needs_disc && RobotOf(entry.index())) entry.driver().Load(/*immediate=*/true);
    }
  }
  if (!succeeded && context_.GetProgress()) context_.GetProgress()->SetPhase(BurnPhase::Cancelled);
  robots_.global->SetAllRecordersActive(true);
  return succeeded;
}

bool RobotWait::BeginAbort() {
  if (!robots_.global || robots_.global->IsJobAborted()) return false;
  robots_.global->SetAllRecordersActive(false);
  bool any = false;
  for (size_t i = 0; i < robots_.recorders.size(); ++i) {
    CAbstractRoboGuiManager* robot = robots_.recorders[i];
    if (!robot || robot->GetState() == 0) continue;
    CRecorderStatus& recorder = context_.GetRecorder(i);
    recorder.LockMedium(false);
    recorder.eject_mark = true;
    robot->SetActive(1);
    any = true;
  }
  return any;
}

void RobotWait::EndAbort(bool robots_set_active) {
  if (!robots_.global || robots_.global->IsJobAborted()) return;
  if (robots_set_active) robots_.global->AfterAbort();
  robots_.global->SetAllRecordersActive(true);
}

// Tests every recorder, prompts for the first that needs it, and drops those that are done. False
// when the wait is given up.
bool RunPass(Queue& queue, CStopwatch& patience, RobotWait& robots) {
  for (CWaitCDQueueEntry& entry : queue) entry.StartCheck();
  // A prompt polls the transfer engine, which no thread may be using then.
  for (CWaitCDQueueEntry& entry : queue) {
    if (entry.FinishCheck() == DiscTest::Abort) return false;
  }

  bool prompted = false;
  for (auto entry = queue.begin(); entry != queue.end();) {
    const DiscTest result = entry->FinishCheck();
    const bool may_come_by_itself = result == DiscTest::NotReady && !patience.IsExpired();
    if (result != DiscTest::Accepted && result != DiscTest::Decided) {
      if (may_come_by_itself) {
        ++entry;
        continue;
      }
      if (!robots.NeedsUser(*entry, result, patience)) {
        robots.AskForDisc(*entry, result, *robots.RobotOf(entry->index()));
        ++entry;
        continue;
      }
      if (std::exchange(prompted, true)) {
        ++entry;
        continue;
      }
      if (!entry->RunUserWait()) return false;
      patience.Start(kPatience);
    }
    entry = queue.erase(entry);
  }
  if (robots.HasGlobal() && !robots.RunStep(queue, patience)) return false;
  if (!queue.empty() && !prompted) GetClock().SleepFor(kRetryPause);
  return true;
}

bool RunPasses(Queue& queue, RobotWait& robots) {
  CStopwatch patience(kPatience);
  while (!queue.empty()) {
    if (!RunPass(queue, patience, robots)) return false;
  }
  return true;
}

bool NeedsReload(const CRecorderStatus& recorder) {
  return recorder.driver().GetProperty(DriveProperty::ReloadNeeds) & reload_need::kBeforeVerify;
}

bool IsTrayFailure(DriveError error) {
  return error == DriveError::CannotLoadTray || error == DriveError::TrayMechanismFailed ||
         error == DriveError::MediumRemovalPrevented;
}

// A drive whose tray cannot move leaves no error: the user is asked for the disc then.
DriveError CloseTray(CDRDriver& driver) {
  const ErrorMark mark;
  const DriveError error = driver.Load(/*immediate=*/true);
  if (IsTrayFailure(error)) mark.RollBack();
  return error;
}

// False when a tray that closed does not open.
bool EjectForReload(CRecorderStatus& recorder) {
  const DriveError loaded = CloseTray(recorder.driver());
  return IsTrayFailure(loaded) || recorder.EjectForReload() || loaded != DriveError::Ok;
}

// False for a drive whose tray the user must close.
bool Reload(CRecorderStatus& recorder) {
  if (recorder.driver().GetProperty(DriveProperty::CanLoad) != 1) return false;
  CloseTray(recorder.driver());
  recorder.eject_mark = true;
  return true;
}

// A drive that needs no reload has held its disc since it was written: a ready answer needs no
// second look a moment later, as one right after a load does. One that is not ready is waited for.
void AwaitKeptDisc(CRecorderStatus& recorder) {
  if (TestUnitReadyQuietly(recorder.driver()) != DriveError::Ok) {
    recorder.WaitUntilReady(kPatience);
  }
}

// Asked once only when the user brings the disc back.
DriveError AwaitReadiness(CDRDriver& driver, bool automatic) {
  const CStopwatch patience(kReloadPatience);
  for (;; GetClock().SleepFor(kTrayPause)) {
    const DriveError state = TestUnitReadyQuietly(driver);
    const bool is_coming = state == DriveError::BecomingReady || state == DriveError::MediumChanged;
    if (!automatic || !is_coming || patience.IsExpired()) return state;
  }
}

// Once the user has brought back one disc, the others are taken as back too.
enum class Reloaded : uint8_t { Ready, Accepted, Refused };

Reloaded AwaitReloadedDisc(IBurnContext& context, CDRDriver& driver, bool automatic) {
  const bool ready = AwaitReadiness(driver, automatic) == DriveError::Ok;
  if (automatic && ready) return Reloaded::Ready;
  CDlgWaitCD dialog(driver, context.GetCompilation().GetMediumTypeMask());
  dialog.SetStatus(automatic ? WaitStatus::AutomaticReloadForVerify
                             : WaitStatus::ReinsertForVerify);
  return dialog.WaitLoop() ? Reloaded::Accepted : Reloaded::Refused;
}

}  // namespace

bool WaitForDiscMulti(IBurnContext& context, const IDiscStamp* stamp, const WaitRobots& robots) {
  CDummyProgress nobody;
  CProgress& progress = context.GetProgress() ? *context.GetProgress() : nobody;
  progress.ReportWaitState(/*ended=*/false);
  context.GetRecorders().EjectMarked(/*check_readiness=*/true, /*immediate=*/false,
                                     /*direct=*/false);

  Queue queue;
  for (size_t i = 0; i < context.GetRecorderCount(); ++i) queue.emplace_back(context, i, stamp);
  RobotWait robot_wait(context, robots);
  const bool accepted = RunPasses(queue, robot_wait);
  // Trays that the engine closed are opened again for the user.
  if (!accepted) {
    const bool robots_set_active = robot_wait.BeginAbort();
    context.GetRecorders().EjectMarked(/*check_readiness=*/false, /*immediate=*/false,
                                       /*direct=*/false);
    robot_wait.EndAbort(robots_set_active);
  }
  if (accepted && context.GetTransfer()) {
    const WriteSizes sizes = context.GetTransfer()->GetWriteSizes(0);
    progress.ReportTotalSize(sizes.blocks, sizes.bytes);
  }
  progress.ReportWaitState(/*ended=*/true);
  return accepted;
}

bool EjectAndReloadDiscs(IBurnContext& context) {
  std::vector<CRecorderStatus*> reloading;
  for (const auto& recorder : context.GetRecorders()) {
    if (!NeedsReload(*recorder)) {
      AwaitKeptDisc(*recorder);
    } else if (EjectForReload(*recorder)) {
      reloading.push_back(recorder.get());
    } else {
      return false;
    }
  }
  // The pauses let trays move; where none does, there is nothing to wait for.
  const bool trays_move = !reloading.empty();
  if (trays_move) GetClock().SleepFor(kTrayPause);

  bool automatic = true;
  std::vector<CDRDriver*> watched;
  for (CRecorderStatus* recorder : reloading) {
    automatic &= Reload(*recorder);
    if (!recorder->IsImageRecorder()) watched.push_back(&recorder->driver());
  }
  if (trays_move) GetClock().SleepFor(kTrayPause);

  for (CDRDriver* driver : watched) {
    const Reloaded reloaded = AwaitReloadedDisc(context, *driver, automatic);
    if (reloaded == Reloaded::Accepted) break;
    if (reloaded == Reloaded::Refused) {
      if (CProgress* progress = context.GetProgress()) progress->SetAbortFlag(true);
      return false;
    }
  }
  for (const auto& recorder : context.GetRecorders()) recorder->LockMedium(true);
  return true;
}

}  // namespace vorx
