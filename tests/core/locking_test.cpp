/*
 * Takes and gives back drive locks in nested scopes and against a competitor. DrvLockHelper and
 * MCNLockHelper hold their locks from construction to destruction, and a CDriveLocker made by a
 * test plays the part of another program. The scripted driver keeps the switches in its table,
 * where the tests read them, and carries the host and target of a simulated drive as its address.
 */
#include <gtest/gtest.h>

#include "core/api/vorx_api.h"
#include "core/locking/lock_helpers.h"
#include "tests/core/scripted_driver.h"
#include "tests/support/library_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

using enum DriveProperty;

class Locking : public LibraryTest {
 protected:
  Locking() { driver_.values = {{Host, drive_.host()}, {Target, drive_.target()}}; }

  static CDriveLocker& Ours() { return GetVorxAPI().GetDriveLocker(); }
  bool IsFreeForOthers() { return CDriveLocker().Lock(driver_, true) == DriveLockResult::Ok; }

  SimulatedDrive drive_;
  ScriptedDriver driver_;
};

TEST_F(Locking, AnInnerScopeOrALostVolumeReleasesNothingOfAnOuterScope) {
  const DriveLockOptions all = {.lock_medium = true, .burn_lock = true, .mark_busy = true};
  // Each switch is 0 or 1, so a sum of 4 means that all are on. One that was never set reads as 0.
  const auto switches = [&] {
    return driver_.values[TrayLocked] + driver_.values[BurnLock] + driver_.values[Busy] +
           driver_.values[MediumChangeLock];
  };
  {
    const DrvLockHelper outer(&driver_, all);
    const MCNLockHelper outer_mcn(&driver_);
    // These temporaries end with their statements, while the outer scope still needs what they
    // share with it.
    EXPECT_TRUE(DrvLockHelper(&driver_, all).ok());
    EXPECT_TRUE(DrvLockHelper(&driver_, {.mark_busy = true}).ok());
    { const MCNLockHelper inner_mcn(&driver_); }
    Ours().ForgetDrives();

    EXPECT_EQ(switches(), 4);
    EXPECT_TRUE(Ours().IsAnyDriveBurnLocked());
    EXPECT_FALSE(IsFreeForOthers());
  }
  EXPECT_EQ(switches(), 0);
  EXPECT_FALSE(Ours().IsAnyDriveBurnLocked());
  EXPECT_TRUE(IsFreeForOthers());
}

TEST_F(Locking, ADriveThatAnotherProgramHoldsIsLeftAlone) {
  CDriveLocker other;
  ASSERT_EQ(other.Lock(driver_, true), DriveLockResult::Ok);
  // Stands for the tray lock of the other program, which a failed attempt here must leave on.
  driver_.values[TrayLocked] = 1;

  EXPECT_EQ(DrvLockHelper(&driver_, {.lock_medium = true}).result(), DriveError::DriveInUse);
  EXPECT_FALSE(Ours().CheckDriveAvailable(driver_));
  EXPECT_FALSE(Ours().CheckDriveAvailableEx(driver_, true));
  EXPECT_EQ(driver_.values[TrayLocked], 1);
  EXPECT_EQ(driver_.values[EjectNow], 0);
  EXPECT_EQ(Ours().GetHolder(driver_).name, "VORX");
  EXPECT_EQ(Ours().GetLockFlags(driver_), 0u);
}

TEST_F(Locking, ARefusedMarkIsAFailureAndIsNotCounted) {
  // When the driver refuses the mark, the drive itself must be given back too, or others would
  // stay shut out.
  driver_.refused = BurnLock;
  EXPECT_EQ(DrvLockHelper(&driver_, {.burn_lock = true}).result(), DriveError::CannotMarkBusy);
  EXPECT_FALSE(Ours().IsAnyDriveBurnLocked());
  EXPECT_TRUE(IsFreeForOthers());
}

TEST_F(Locking, KeepsEachValueOfTheApplicationOnceAndNoZero) {
  for (uint32_t value : {7u, 0u, 3u, 7u}) Ours().AddClientValue(value);
  EXPECT_EQ(Ours().GetClientValues(), (std::set<uint32_t>{3, 7}));
}

TEST_F(Locking, TheServiceKeepsABlockOfData) {
  const uint8_t block[] = {1, 2, 3};
  uint8_t copy[2] = {};
  uint32_t size = 0;
  ASSERT_EQ(Ours().SupplyDriveData(7, block), DriveLockResult::Ok);
  EXPECT_EQ(Ours().QueryDriveData(8, copy, size), DriveLockResult::NoData);
  // Three bytes are stored but only two fit: the call succeeds, and size gives the bytes copied.
  EXPECT_EQ(Ours().QueryDriveData(7, copy, size), DriveLockResult::Ok);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(copy[1], 2);
}

}  // namespace
}  // namespace vorx::test
