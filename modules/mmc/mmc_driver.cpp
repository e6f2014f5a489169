/*
 * Wraps the drive's operations in steps that throw Failure and turns the outcome into error codes.
 * A step usually runs under mutex_, which is recursive, so operations may call one another and a
 * progress callback may come back in on the same thread. TestUnitReady() does without that lock
 * and judges by atomic flags. The last failure and the progress object have a lock of their own,
 * so they can be read during a long command.
 */
#include "modules/mmc/mmc_driver.h"

#include "platform/optical_drives.h"
#include "platform/unicode.h"
#include "support/errors/text_error.h"

namespace vorx::mmc {

// The members are built in the order of the class: device_ must come before abilities_, which are
// read through it.
MmcDriver::MmcDriver(int number)
    : number_(number),
      device_(DeviceHandle::For(number), [this] { Idle(); }),
      abilities_(ReadAbilities(device_)),
      lock_file_(DriveLockFile::Open(number)) {}

// Without a progress object, Idle() calls nobody while the driver goes away. Recording ends first,
// then the tray is unlocked, and last the claims on the drive are given back.
MmcDriver::~MmcDriver() {
  progress_ = nullptr;
  AbortSession();
  EndRecording();
  if (tray_locked_) LockMedium(false);
  for (const auto held :
       {DriveProperty::BurnLock, DriveProperty::Busy, DriveProperty::MediumChangeLock}) {
    if (Setting(held)) SetProperty(held, 0);
  }
}

Failure MmcDriver::Catch(const Step& step) {
  try {
    // Once IsPresent is set to 0, each step fails here before it sends a command.
    Require(present_, DriveError::NoDrive);
    step();
    return {DriveError::Ok};
  } catch (const Failure& failure) {
    return failure;
  }
}

DriveError MmcDriver::Remember(Failure failure) {
  const DriveError error = failure.error;
  const std::lock_guard lock(notes_mutex_);
  // Success leaves the earlier failure in place, so GetLastError() still tells of it after later
  // calls that went well.
  if (error != DriveError::Ok) last_failure_ = std::move(failure);
  return error;
}

DriveError MmcDriver::Run(const Step& step) {
  const std::lock_guard lock(mutex_);
  return Remember(Catch(step));
}

DriveError MmcDriver::Change(const Step& step) {
  return Run([&] {
    // mutex_ does not stop the thread that already holds it, so a callback during a session or a
    // long erase is turned away here.
    Require(!session_ && !occupied_, DriveError::DriveInUse);
    RequireNotHeld();
    step();
  });
}

DriveError MmcDriver::Occupy(const Step& step) {
  return Change([&] {
    occupied_ = true;
    // Caught here so that occupied_ is cleared after a failure too; the failure is then thrown on
    // for Run() to remember.
    const Failure failure = Catch(step);
    occupied_ = false;
    if (failure.error != DriveError::Ok) throw failure;
  });
}

void MmcDriver::RequireNotHeld() {
  Require(!lock_file_ || !lock_file_->IsHeldByAnotherProcess(), DriveError::DriveInUse);
}

void MmcDriver::Idle() {
  std::unique_lock lock(notes_mutex_);
  // The object is called only on the thread that set it, and after the lock is released:
  // notes_mutex_ is not recursive, and the callback may ask for the last error.
  CProgress* const progress = progress_thread_ == std::this_thread::get_id() ? progress_ : nullptr;
  lock.unlock();
  if (progress) progress->Idle();
}

void MmcDriver::ReportError(std::u16string_view source, int32_t line, DriveError error) {
  std::unique_lock lock(notes_mutex_);
  // The detail belongs to the last failure, so it is added only when that is the error being
  // reported.
  const std::string detail = last_failure_.error == error ? last_failure_.detail : "";
  lock.unlock();
  if (!detail.empty())
    AddTextError(FromUtf8(platform::CdRomName(number_) + ": " + detail), source, line);
  CDRDriver::ReportError(source, line, error);
}

DriveError MmcDriver::GetLastError() {
  const std::lock_guard lock(notes_mutex_);
  return last_failure_.error;
}

DriveError MmcDriver::TestUnitReady() {
  return Remember(Catch([&] {
    // The drive reports a failure in the background once, and the recording must be the one to
    // hear.
    if (in_session_) return;
    // While a long step runs, the answer is BecomingReady without asking the drive.
    Require(!occupied_, DriveError::BecomingReady);
    RequireNotHeld();
    device_.Send(Cdb(Opcode::TestUnitReady), Manner::Probe);
  }));
}

DriveError MmcDriver::WaitUnitReady(int32_t timeout) {
  DriveError error = DriveError::Ok;
  device_.Poll(Milliseconds(timeout), [&] {
    error = TestUnitReady();
    // A changed medium is a passing state too, so polling goes on. When time runs out, the caller
    // gets the last answer.
    return error != DriveError::BecomingReady && error != DriveError::MediumChanged;
  });
  return error;
}

DriveError MmcDriver::SetTimeout(int32_t timeout) {
  return Run([&] {
    Require(timeout > 0, DriveError::InvalidParameter);
    device_.SetTimeout(Milliseconds(timeout));
  });
}

void MmcDriver::OpenTray(bool immediate) {
  Require(!tray_locked_, DriveError::MediumRemovalPrevented);
  Attempt([&] { EndPackets(); });
  // The system locks the tray while it has the disc mounted, and a program that died may have too,
  // besides leaving what it wrote in the cache.
  PreventRemoval(device_, false);
  Attempt([&] { SynchronizeCache(device_); });
  MoveTray(device_, /*close=*/false, immediate);
  // The virtual session began on the disc that is now leaving.
  virtual_start_ = 0;
}

DriveError MmcDriver::Eject(bool immediate) {
  return Change([&] { OpenTray(immediate); });
}

DriveError MmcDriver::Load(bool immediate) {
  return Change([&] {
    Require(abilities_.can_load, DriveError::CannotLoadTray);
    MoveTray(device_, /*close=*/true, immediate);
  });
}

DriveError MmcDriver::LockMedium(bool prevent_removal) {
  return Run([&] {
    // A lock that this driver set may be changed even while another process holds the drive.
    if (!tray_locked_) RequireNotHeld();
    if (!prevent_removal)
      tray_locked_ = false;  // a drive that cannot be told was reset, or is gone
    PreventRemoval(device_, prevent_removal);
    tray_locked_ = prevent_removal;
    // OpenTray() refuses while tray_locked_ is set, so this must follow the assignment above.
    if (!prevent_removal && Setting(DriveProperty::EjectOnUnlock) && !session_) OpenTray(true);
  });
}

// A session that another thread records is not this caller's to drop.
DriveError MmcDriver::Reset() {
  return Change([&] {
    DropSession();
    EndPackets();
    read_mode_ = TRM_DATA_MODE1;
  });
}

// The burn lock and the busy mark both keep the system's file systems off the disc.
void MmcDriver::Claim(DriveProperty reason, bool claim) {
  // Both reasons share one claim. With BurnLock set, setting or clearing Busy changes nothing at
  // the device; the claim goes when the last of the two is cleared.
  const bool by_other_reason =
      Setting(reason == DriveProperty::Busy ? DriveProperty::BurnLock : DriveProperty::Busy);
  if (claim == (Setting(reason) != 0) || by_other_reason) return;
  if (!claim) {
    device_.handle().ClaimMedium(false);
    return;
  }
  RequireNotHeld();
  // A refused claim is accepted when there is no disc to claim.
  Require(device_.handle().ClaimMedium(true) || ReadCurrentProfile(device_) == Profile::None,
          DriveError::CannotMarkBusy);
}

}  // namespace vorx::mmc
