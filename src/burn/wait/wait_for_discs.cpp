#include "burn/wait/wait_for_discs.h"

#include <list>
#include <utility>

#include "burn/wait/dlg_wait_cd.h"
#include "contracts/drive/detached_progress.h"
#include "support/threads/worker_thread.h"

namespace vorx {
namespace {

constexpr Milliseconds kPatience = std::chrono::minutes(1);  // with a drive that is not ready
constexpr Milliseconds kRetryPause{500};
constexpr Milliseconds kTrayPause{1000};
constexpr Milliseconds kReloadPatience{10000};

// One recorder's tests. The second half of them runs beside those of the other recorders.
class CWaitCDQueueEntry {
 public:
  CWaitCDQueueEntry(IBurnContext& context, size_t index, const IDiscStamp* stamp)
      : driver_(context.GetRecorder(index).driver()),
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

 private:
  CDRDriver& driver_;
  CDlgWaitCD dialog_;
  DiscTest result_ = DiscTest::Abort;
  std::optional<DetachedProgress> detached_;
  WorkerThread thread_;
};

using Queue = std::list<CWaitCDQueueEntry>;

// Tests every recorder, prompts for the first that needs it, and drops those that are done. False
// when the wait is given up.
bool RunPass(Queue& queue, CStopwatch& patience) {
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
      if (may_come_by_itself || std::exchange(prompted, true)) {
        ++entry;
        continue;
      }
      if (!entry->RunUserWait()) return false;
      patience.Start(kPatience);
    }
    entry = queue.erase(entry);
  }
  if (!queue.empty() && !prompted) GetClock().SleepFor(kRetryPause);
  return true;
}

bool RunPasses(Queue& queue) {
  CStopwatch patience(kPatience);
  while (!queue.empty()) {
    if (!RunPass(queue, patience)) return false;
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

bool WaitForDiscMulti(IBurnContext& context, const IDiscStamp* stamp) {
  CDummyProgress nobody;
  CProgress& progress = context.GetProgress() ? *context.GetProgress() : nobody;
  progress.ReportWaitState(/*ended=*/false);
  context.GetRecorders().EjectMarked(/*check_readiness=*/true, /*immediate=*/false,
                                     /*direct=*/false);

  Queue queue;
  for (size_t i = 0; i < context.GetRecorderCount(); ++i) queue.emplace_back(context, i, stamp);
  const bool accepted = RunPasses(queue);
  // Trays that the engine closed are opened again for the user.
  if (!accepted) {
    context.GetRecorders().EjectMarked(/*check_readiness=*/false, /*immediate=*/false,
                                       /*direct=*/false);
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
      recorder->WaitUntilReady(kPatience);
    } else if (EjectForReload(*recorder)) {
      reloading.push_back(recorder.get());
    } else {
      return false;
    }
  }
  GetClock().SleepFor(kTrayPause);

  bool automatic = true;
  std::vector<CDRDriver*> watched;
  for (CRecorderStatus* recorder : reloading) {
    automatic &= Reload(*recorder);
    if (!recorder->IsImageRecorder()) watched.push_back(&recorder->driver());
  }
  GetClock().SleepFor(kTrayPause);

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
