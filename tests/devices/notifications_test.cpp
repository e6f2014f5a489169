/*
 * Tests the callbacks for drives that come and go, for discs that change and for drives that
 * become busy or free. Each Watcher stores what it was told in a mailbox, and the test thread
 * takes the notes out in order, which also shows that no unexpected one came between. Polling for
 * use runs on a manual clock, so a poll after the first happens when the test moves the time on.
 */
#include <thread>

#include "core/api/vorx_api.h"
#include "core/locking/lock_helpers.h"
#include "tests/devices/device_fixture.h"
#include "tests/support/test_clocks.h"

namespace vorx::test {
namespace {

class Notifications : public DeviceTest {
 protected:
  // Leaves out the last entry of the list. With both simulated drives attached the result is ":
  // ef", in small letters, whereas the Watcher names its drive in a capital.
  static std::string ListLetters() {
    const Returned<VORX_DEVICE_LIST> list(VorxGetAvailableDrives());
    std::string letters = ": ";
    for (int32_t i = 0; i < list->count - 1; ++i) letters += (list->devices + i)->drive_letter;
    return letters;
  }

  // Waits until the polling thread sleeps on the clock before moving it by one interval; moved
  // earlier, the step could be lost on a thread not yet waiting. It returns without waiting for
  // the poll's outcome, so callers do that themselves.
  void PollOnce() {
    clock_.AwaitWaiters();
    clock_.Advance(CAPINotifyPollingThread::kInterval);
  }

  ManualClock clock_;
  // Built after the fixture's own drive, so it becomes F.
  SimulatedDrive second_{"empty"};
  Watcher watcher_;
  Watcher other_;
};

TEST_F(Notifications, DrivesComeAndGoWhileTheCallbackListsThem) {
  // Set before registering, since the callback reads it from another thread without a lock.
  watcher_.then = ListLetters;
  ASSERT_EQ(VorxRegisterDriveChangeCallback(Watcher::Callback, &watcher_), VORX_NOTIFY_OK);
  EXPECT_EQ(VorxRegisterDriveChangeCallback(Watcher::Callback, &watcher_), VORX_NOTIFY_INVALID);
  // Lists the drives throughout, to compete with the events and the callback's own listing. The
  // jthread stops and joins itself at the end of the test.
  const std::jthread reader([](std::stop_token stop) {
    while (!stop.stop_requested()) {
      ListLetters();
      std::this_thread::yield();
    }
  });

  drive_.Unplug();
  EXPECT_EQ(watcher_.Take(), "E removed: f");
  EXPECT_EQ(VorxIsDeviceReady(device_), VORX_DEVICE_NOT_AVAILABLE);
  EXPECT_EQ(VorxOpenDevice(&record_), nullptr);

  drive_.Plug();
  EXPECT_EQ(watcher_.Take(), "E added: ef");
  EXPECT_EQ(VorxGetCurrentMediumType(VorxOpenDevice(&record_)), VORX_MEDIA_CDRW);
}

TEST_F(Notifications, DiscsAreReportedForTheirOwnDriveOnly) {
  ASSERT_EQ(Watch(VORX_WATCH_DISC, watcher_), VORX_NOTIFY_OK);
  // This disc goes into F first, so a wrongly delivered event would be at the head of the mailbox
  // and fail the first comparison.
  second_.Insert("cd-r");
  VorxEjectLoadCD(device_, true);
  VorxEjectLoadCD(device_, false);
  drive_.TakeOut();
  drive_.Insert("dvd+r");
  for (const char* event : {"E disc out", "E disc in", "E disc out", "E disc in"}) {
    EXPECT_EQ(watcher_.Take(), event);
  }
}

TEST_F(Notifications, ACallbackMayUnregisterItselfAndThoseBehindIt) {
  Watcher last;
  // Runs during the delivery of an event and removes both itself and a callback whose turn is
  // still to come. That one must not be called any more, while `last`, behind both, must still be.
  watcher_.then = [&] {
    EXPECT_EQ(VorxUnregisterDriveChangeCallback(Watcher::Callback, &watcher_), VORX_NOTIFY_OK);
    EXPECT_EQ(VorxUnregisterDriveChangeCallback(Watcher::Callback, &other_), VORX_NOTIFY_OK);
    return ListLetters();
  };
  VorxRegisterDriveChangeCallback(nullptr, nullptr);
  for (Watcher* watcher : {&watcher_, &other_, &last}) {
    VorxRegisterDriveChangeCallback(Watcher::Callback, watcher);
  }
  second_.Unplug();
  EXPECT_EQ(last.Take(), "F removed");
  second_.Plug();
  EXPECT_EQ(last.Take(), "F added");
  EXPECT_EQ(watcher_.Take(), "F removed: e");
  // `last` is behind both others in the order and has already noted the second event, so a wrong
  // call to either would have been noted by now.
  EXPECT_TRUE(watcher_.IsEmpty() && other_.IsEmpty());
  EXPECT_EQ(VorxUnregisterDriveChangeCallback(Watcher::Callback, &last), VORX_NOTIFY_OK);
  EXPECT_EQ(VorxUnregisterDriveChangeCallback(Watcher::Callback, &last), VORX_NOTIFY_INVALID);
}

TEST_F(Notifications, PollingReportsUseAndReleasesNoLock) {
  ASSERT_EQ(Watch(VORX_WATCH_USE, watcher_), VORX_NOTIFY_OK);
  clock_.AwaitWaiters();  // after the first poll, which takes the lock for a moment
  CDriveLocker other_program;
  ASSERT_EQ(other_program.Lock(Driver(), true), DriveLockResult::Ok);
  PollOnce();
  EXPECT_EQ(watcher_.Take(), "E busy");
  PollOnce();
  // Lets the second poll end while the lock is still held. It finds no change and must report
  // nothing, so the next note has to be "E free".
  clock_.AwaitWaiters();
  other_program.Lock(Driver(), false);
  PollOnce();
  EXPECT_EQ(watcher_.Take(), "E free");

  const DrvLockHelper burn(&Driver(), {.burn_lock = true, .mark_busy = true});
  PollOnce();
  EXPECT_EQ(watcher_.Take(), "E busy");
  // The polls in between must not have given away the lock that the burn holds.
  EXPECT_EQ(other_program.Lock(Driver(), true), DriveLockResult::HeldByOther);
}

TEST_F(Notifications, PollingStartsAtOnceAndEvenForADriveThatIsNotListed) {
  // In a callback, which keeps the first poll waiting until the drive is free again.
  other_.then = [&] {
    const DrvLockHelper erase(&Driver(), {.mark_busy = true});
    // Registered while the drive is marked busy, so the first poll, after the callback has ended,
    // sees a change to free. No step of the clock is needed for it.
    EXPECT_EQ(Watch(VORX_WATCH_USE, watcher_), VORX_NOTIFY_OK);
    return "";
  };
  ASSERT_EQ(VorxRegisterDriveChangeCallback(Watcher::Callback, &other_), VORX_NOTIFY_OK);
  second_.Unplug();
  EXPECT_EQ(other_.Take(), "F removed");
  other_.then = [] { return ""; };
  EXPECT_EQ(watcher_.Take(), "E free");  // the time stands still
  EXPECT_EQ(Unwatch(VORX_WATCH_USE, watcher_), VORX_NOTIFY_OK);

  record_.target = 5;
  EXPECT_EQ(Watch(VORX_WATCH_USE, watcher_), VORX_NOTIFY_UNAVAILABLE);
  // The answer was that the drive is unavailable, yet polling has begun: a thread comes to wait on
  // the clock.
  EXPECT_TRUE(clock_.AwaitWaitersFor(kPatience));
}

TEST_F(Notifications, TheLastPollingCallbackMayReplaceItself) {
  // Called by a poll. For a moment no polling callback is registered, and the next is added while
  // that same poll is still running.
  watcher_.then = [&] {
    Unwatch(VORX_WATCH_USE, watcher_);
    Watch(VORX_WATCH_USE, other_);
    return "";
  };
  ASSERT_EQ(Watch(VORX_WATCH_USE, watcher_), VORX_NOTIFY_OK);
  clock_.AwaitWaiters();
  {
    const DrvLockHelper burn(&Driver(), {.mark_busy = true});
    PollOnce();
    EXPECT_EQ(watcher_.Take(), "E busy");
  }
  PollOnce();
  EXPECT_EQ(other_.Take(), "E free");
  EXPECT_EQ(Unwatch(VORX_WATCH_USE, other_), VORX_NOTIFY_OK);
  EXPECT_TRUE(watcher_.IsEmpty());
}

TEST_F(Notifications, RefusesWhatCannotBeWatched) {
  EXPECT_EQ(Watch(2, watcher_), VORX_NOTIFY_INVALID);
  EXPECT_EQ(VorxRegisterDriveStatusCallback(VORX_WATCH_DISC, nullptr, nullptr, nullptr),
            VORX_NOTIFY_INVALID);
  record_.target = 5;
  EXPECT_EQ(Watch(VORX_WATCH_USE, watcher_), VORX_NOTIFY_UNAVAILABLE);
  // The same target is accepted once the record says that it is an image recorder, which needs no
  // drive behind it.
  record_.capabilities |= VORX_CAP_IMAGE_RECORDER;
  EXPECT_EQ(Watch(VORX_WATCH_USE, watcher_), VORX_NOTIFY_OK);
}

TEST_F(Notifications, TheLibraryStopsInTheMiddleOfEvents) {
  watcher_.then = [&] {
    Watch(VORX_WATCH_USE, other_);
    return ListLetters();
  };
  Watch(VORX_WATCH_DISC, watcher_);
  // Each change of disc raises events, but the test takes one note and ends, so the library is
  // shut down with others still under way, while the callback registers and lists.
  for (int i = 0; i < 10; ++i) drive_.Insert("cd-r");
  EXPECT_EQ(watcher_.Take(), "E disc out: ef");
}

}  // namespace
}  // namespace vorx::test
