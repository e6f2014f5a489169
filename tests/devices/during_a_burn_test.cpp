// What an application may do with a drive while the engine is busy with it.
#include <thread>

#include "core/devices/medium_filter.h"
#include "core/locking/lock_helpers.h"
#include "core/progress/api_progress.h"
#include "tests/devices/device_fixture.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/text_assertions.h"

namespace vorx::test {
namespace {

constexpr int32_t kLockOptions[] = {VORX_DEVICE_OPTION_DRIVE_LOCK, VORX_DEVICE_OPTION_TRAY_LOCK,
                                    VORX_DEVICE_OPTION_MEDIUM_CHANGE_LOCK,
                                    VORX_DEVICE_OPTION_KEEP_ALIVE_LOCK};

// The two helpers stand in for a burn and hold their locks until the inner scope ends. The option
// must read 1 as long as they do, whatever the caller sets.
TEST_F(DeviceTest, TheCallerReleasesNoLockOfABurn) {
  for (const int32_t option : kLockOptions) {
    SCOPED_TRACE(option);
    {
      const DrvLockHelper burn(&Driver(), {.lock_medium = true, .burn_lock = true});
      const MCNLockHelper quiet(&Driver());
      // Locks once and releases twice. The second release finds no lock of the caller's left and
      // must not take the burn's instead, though it still answers OK.
      for (const int32_t on : {1, 0, 0}) EXPECT_EQ(SetOption(option, on), VORX_DEVICE_OK);
      EXPECT_EQ(GetOption(option), 1);
    }
    EXPECT_EQ(GetOption(option), 0);
  }
}

TEST_F(DeviceTest, ABurnReleasesNoLockOfTheCallerButThatOfTheTray) {
  for (const int32_t option : kLockOptions) {
    SCOPED_TRACE(option);
    SetOption(option, 1);
    {
      const DrvLockHelper burn(&Driver(), {.lock_medium = true, .burn_lock = true});
      const MCNLockHelper quiet(&Driver());
    }
    // The end of the burn unlocks the tray even if the caller had locked it before; the other
    // three locks outlast the burn. The comparison yields 0 for the tray and 1 for the rest.
    EXPECT_EQ(GetOption(option), option != VORX_DEVICE_OPTION_TRAY_LOCK);
    SetOption(option, 0);
    EXPECT_EQ(GetOption(option), 0);
  }
}

TEST_F(BurnTest, ListingTheDrivesLeavesABurnItsMedia) {
  SimulatedDrive drive("dvd+r");
  CDRDriver& driver = *FromHandle(OpenDrive('E'))->GetDriver();
  int listed = 0;
  // Runs inside the burn, at its progress reports. The filter is read before and after both a full
  // listing and a change made by another thread, which is joined first so that its change is
  // surely done. Returning false lets the burn go on.
  on_percent_ = [&](uint32_t) {
    const DISC_MEDIA_TYPE before = GetMediumFilter(driver);
    VorxFreeMem(VorxGetAvailableDrives());
    // As another thread's listing stands halfway through.
    std::thread([&] { SetMediumFilter(driver, DISC_MEDIA_TYPE::CD); }).join();
    EXPECT_EQ(GetMediumFilter(driver), before);
    EXPECT_NE(driver.GetProperty(DriveProperty::DaoAbilities), 0);
    return ++listed, false;
  };
  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_DVD_ANY, VORX_BURN_WRITE | VORX_BURN_VERIFY),
            VORX_BURN_OK)
      << log_;
  // Without this the test would also pass if the callback had never run.
  EXPECT_GT(listed, 0);
  EXPECT_EQ(drive.Refused(), "");
}

TEST_F(BurnTest, AnEraseOrASecondBurnIsRefusedAndLeavesTheBurnAlone) {
  SimulatedDrive drive("cd-rw");
  SimulatedDrive other("cd-r");
  int32_t small_buffer = 256 << 10;  // so that the recorder is in the middle of its session
  VorxSetOption(VORX_OPTION_WRITE_BUFFER_SIZE, &small_buffer);
  const VORX_DEVICE_HANDLE device = OpenDrive('E');
  std::vector<int32_t> answers;
  on_percent_ = [&](uint32_t percent) {
    // Acts once, when writing has started and more than 20 percent is reported; `answers` being
    // filled marks it as done.
    if (!answers.empty() || !Reported(VORX_PHASE_WRITE_STARTED) || percent <= 20) return false;
    // The burn's callback waits for this thread, so the burn is still running during all three
    // calls. Drive F is idle, yet a burn on it is refused as well, because another burn is under
    // way.
    std::thread([&] {
      answers.push_back(VorxEraseDisc(device, VORX_ERASE_QUICKLY, 0, 0));
      const VORX_WRITE_DISC disc = {.iso_track = track_, .media = VORX_MEDIA_CD};
      const VORX_PROGRESS unseen = {};
      for (const char letter : {'E', 'F'}) {
        answers.push_back(
            VorxBurn(OpenDrive(letter), VORX_FORMAT_ISO_AUDIO, &disc, VORX_BURN_WRITE, 0, &unseen));
      }
      // A refused burn stores its report, as every burn does.
      EXPECT_TRUE(Mentions(TakeText(VorxGetErrorLog()), {"Another burn"}));
    }).join();
    return false;
  };
  EXPECT_EQ(Burn(device, VORX_MEDIA_CD, VORX_BURN_WRITE | VORX_BURN_VERIFY), VORX_BURN_OK) << log_;
  EXPECT_EQ(answers,
            (std::vector<int32_t>{VORX_DEVICE_IN_USE, VORX_BURN_FAILED, VORX_BURN_FAILED}));
  EXPECT_EQ(drive.Refused(), "");
  ExpectDataIn(drive.HostFile());
  EXPECT_EQ(other.ReadBlocks(16, 1), std::string(2048, '\0'));
}

TEST_F(BurnTest, TheIdleCallbackMayListTheDrivesWhileAnotherThreadWaitsToDoSo) {
  SimulatedDrive first, busy;
  CDRDriver& driver = *FromHandle(OpenDrive('F'))->GetDriver();
  // Declared after the drives, so it is destroyed, and thereby joined, before they go.
  std::jthread other;
  on_idle_ = [&] {
    // The callback may come again during the same wait; one competing listing is enough.
    if (other.joinable()) return false;
    const uint32_t asked = first.CommandCount(Opcode::TestUnitReady);
    other = std::jthread([] { VorxFreeMem(VorxGetAvailableDrives()); });
    // Once it is at the first drive, it cannot end before the read of the second does.
    while (first.CommandCount(Opcode::TestUnitReady) == asked) std::this_thread::yield();
    VorxFreeMem(VorxGetAvailableDrives());
    return false;
  };
  CAPIProgress progress(progress_);
  // The driver gets a plain pointer to a local object, through which its wait for the busy drive
  // reaches the idle callback. It is cleared again below, before that object goes out of scope.
  driver.SetPropertyPtr(DriveProperty::Progress, static_cast<CProgress*>(&progress));
  busy.StayBusy(5);
  uint8_t block[2048];
  driver.ReadSectors(block, 0, 1);
  driver.SetPropertyPtr(DriveProperty::Progress, nullptr);
  // Shows that the idle callback ran at all.
  EXPECT_TRUE(other.joinable());
}

}  // namespace
}  // namespace vorx::test
