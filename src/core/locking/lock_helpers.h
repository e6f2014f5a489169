// Scope objects for a drive's locks. They nest: what an inner one shares with an outer one stays
// locked until both have ended. With a null driver they do nothing and succeed.
#pragma once

#include "contracts/drive/drive_driver.h"

namespace vorx {

struct DriveLockOptions {
  bool lock_medium = false;  // keep the tray shut
  bool burn_lock = false;    // mark the drive as burning
  bool mark_busy = false;    // mark it as busy for those who watch it
};

// Holds the drive against other programs, and whatever else the options ask for.
class DrvLockHelper {
 public:
  explicit DrvLockHelper(CDRDriver* driver, DriveLockOptions options = {});
  ~DrvLockHelper() { Unlock(); }
  DrvLockHelper(const DrvLockHelper&) = delete;
  DrvLockHelper& operator=(const DrvLockHelper&) = delete;

  // DriveInUse when another program holds the drive, CannotMarkBusy when it refuses a mark.
  DriveError result() const { return result_; }
  bool ok() const { return result_ == DriveError::Ok; }

  // Releases everything now.
  void Unlock();

 private:
  DriveError Take(DriveLockOptions options);

  CDRDriver* const driver_;
  DriveError result_ = DriveError::Ok;
  bool drive_locked_ = false;
  bool medium_locked_ = false;
  bool marked_busy_ = false;
  bool service_burn_lock_ = false;
  bool burn_lock_counted_ = false;
};

// Keeps the system from reacting to a new medium in the drive.
class MCNLockHelper {
 public:
  explicit MCNLockHelper(CDRDriver* driver);
  ~MCNLockHelper();
  MCNLockHelper(const MCNLockHelper&) = delete;
  MCNLockHelper& operator=(const MCNLockHelper&) = delete;

 private:
  CDRDriver* locked_ = nullptr;
};

}  // namespace vorx
