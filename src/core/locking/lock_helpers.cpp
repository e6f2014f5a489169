#include "core/locking/lock_helpers.h"

#include <utility>

#include "core/api/vorx_api.h"

namespace vorx {
namespace {

CDriveLocker& Locker() { return GetVorxAPI().GetDriveLocker(); }

}  // namespace

DrvLockHelper::DrvLockHelper(CDRDriver* driver, DriveLockOptions options) : driver_(driver) {
  if (driver_ != nullptr) result_ = Take(options);
}

DriveError DrvLockHelper::Take(DriveLockOptions options) {
  CDriveLocker& locker = Locker();
  // First of all: the tray of a drive that another program holds is not ours to lock and unlock.
  drive_locked_ = locker.Lock(*driver_, true) == DriveLockResult::Ok;
  if (!drive_locked_) return DriveError::DriveInUse;

  medium_locked_ = options.lock_medium && driver_->LockMedium(true) == DriveError::Ok;
  if (medium_locked_) locker.EnterScope(*driver_, DriveProperty::TrayLocked);

  if (options.mark_busy) {
    marked_busy_ = driver_->SetProperty(DriveProperty::Busy, 1) == DriveError::Ok;
    if (!marked_busy_) return DriveError::CannotMarkBusy;
    locker.EnterScope(*driver_, DriveProperty::Busy);
    service_burn_lock_ =
        !options.burn_lock && locker.LockForBurn(*driver_, true) == DriveLockResult::Ok;
  }
  if (options.burn_lock) {
    burn_lock_counted_ = locker.SetBurnLock(*driver_, true) == DriveLockResult::Ok;
    if (!burn_lock_counted_) return DriveError::CannotMarkBusy;
  }
  return DriveError::Ok;
}

void DrvLockHelper::Unlock() {
  if (!std::exchange(drive_locked_, false)) return;
  CDriveLocker& locker = Locker();
  if (medium_locked_ && locker.LeaveScope(*driver_, DriveProperty::TrayLocked)) {
    driver_->LockMedium(false);
  }
  if (marked_busy_ && locker.LeaveScope(*driver_, DriveProperty::Busy)) {
    driver_->SetProperty(DriveProperty::Busy, 0);
  }
  if (service_burn_lock_) locker.LockForBurn(*driver_, false);
  if (burn_lock_counted_) locker.SetBurnLock(*driver_, false);
  locker.Lock(*driver_, false);
}

MCNLockHelper::MCNLockHelper(CDRDriver* driver) {
  if (driver == nullptr || Locker().SetMCNLock(*driver, true) != DriveLockResult::Ok) return;
  Locker().EnterScope(*driver, DriveProperty::MediumChangeLock);
  locked_ = driver;
}

MCNLockHelper::~MCNLockHelper() {
  if (locked_ != nullptr && Locker().LeaveScope(*locked_, DriveProperty::MediumChangeLock)) {
    Locker().SetMCNLock(*locked_, false);
  }
}

}  // namespace vorx
