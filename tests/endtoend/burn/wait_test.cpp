// What the engine asks of the user while it waits for a disc.
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

using WaitForDisc = BurnTest;

// Runs burns and waits on a simulated drive and checks what the engine asks through on_dialog_
// before it goes on or gives up. The dialog callback records and answers the requests, while
// on_idle_ runs during the wait, can change the disc as a user would, and ends the wait by
// returning true. The two work together through local variables captured by reference, such as
// prompted. Waiting time is read from clock_.
TEST_F(WaitForDisc, PromptsUntilTheRightDiscIsIn) {
  SimulatedDrive drive("empty");
  std::vector<std::string> discs = {"dvd+r", "cd-r:1000", "cd-r"};
  std::string requests;
  bool prompted = false;
  on_dialog_ = [&](int32_t request, intptr_t data, intptr_t) {
    requests += std::to_string(request);
    if (request == VORX_DIALOG_WAIT_FOR_DISC) {
      requests += ":" + std::to_string(data);
      prompted = true;
    }
    requests += " ";
    return VORX_ANSWER_DEFAULT;
  };
  on_idle_ = [&] {
    // The exchange clears the flag, so one prompt leads to one change of disc and idle calls in
    // between do nothing.
    if (!std::exchange(prompted, false)) return false;
    // A prompt after the last disc ends the wait, so a wrong refusal fails the test instead of
    // hanging it.
    if (discs.empty()) return true;
    EXPECT_TRUE(drive.State().tray_open);
    drive.Insert(discs.front());
    discs.erase(discs.begin());
    return false;
  };

  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  // Three prompts are expected, for the empty drive (15:0), the dvd+r (15:21) and the cd-r:1000
  // (15:7). The plain cd-r is accepted, so nothing follows it.
  EXPECT_EQ(requests, "28 15:0 17 28 15:21 17 28 15:7 17 ");
  ExpectDataIn(drive.HostFile());
}

TEST_F(WaitForDisc, RemindsOnceAndEndsWhenTheCallerSaysSo) {
  SimulatedDrive drive("empty");
  int reminders = 0;
  on_dialog_ = [&](int32_t request, intptr_t, intptr_t) {
    // The comparison adds 1 for a reminder and 0 for any other request.
    reminders += request == VORX_DIALOG_WAIT_REMINDER;
    return VORX_ANSWER_DEFAULT;
  };
  // Lets the wait run for three minutes of clock_, in which the reminder may come only once.
  on_idle_ = [&] { return clock_.Now() > std::chrono::minutes(3); };
  EXPECT_FALSE(VorxWaitForMedia(OpenDrive('E'), VORX_MEDIA_CD, VORX_BURN_WRITE, nullptr));
  EXPECT_EQ(reminders, 1);

  drive.Insert("cd-rw");
  drive.StayBusy(3);
  EXPECT_TRUE(VorxWaitForMedia(OpenDrive('E'), VORX_MEDIA_CD, VORX_BURN_WRITE, nullptr));
}

TEST_F(WaitForDisc, PausesBetweenTriesOfADriveThatIsNotReadyAndThenAsks) {
  constexpr uint32_t kFailures = 1000;
  SimulatedDrive drive("cd-r");
  VORX_DEVICE_HANDLE device = OpenDrive('E');
  // The disc must pass the look for unusable discs to eject, which comes first.
  drive.Inject({.opcode = Opcode::TestUnitReady,
                .sense = Sense::InternalFailure,
                .times = kFailures,
                .skip = 1});
  bool prompted = false;
  on_dialog_ = [&](int32_t request, intptr_t, intptr_t) {
    // The faults end only at the first prompt, so the wait can succeed only if the engine has
    // asked.
    if (request == VORX_DIALOG_WAIT_FOR_DISC && !std::exchange(prompted, true)) {
      drive.ClearFaults();
    }
    return VORX_ANSWER_DEFAULT;
  };
  // Never ends the wait, so its success must come from the drive becoming ready.
  on_idle_ = [] { return false; };
  const auto started = clock_.Now();
  EXPECT_TRUE(VorxWaitForMedia(device, VORX_MEDIA_CD, VORX_BURN_WRITE, nullptr)) << log_;
  EXPECT_TRUE(prompted);
  EXPECT_GE(clock_.Now() - started, std::chrono::minutes(1));
  // Fewer than 1000 / 2 = 500 commands in at least a minute: a loop without pauses would use up
  // far more of the injected failures.
  EXPECT_LT(drive.CommandCount(Opcode::TestUnitReady), kFailures / 2);
}

// The disc is in it: asking for one would not help, the reason must be said.
TEST_F(WaitForDisc, SaysThatADriveDoesNotBecomeReady) {
  SimulatedDrive drive("cd-r");
  // The largest count keeps the drive busy throughout the test, so waiting longer cannot help.
  drive.StayBusy(UINT32_MAX);
  bool prompted = false;
  on_dialog_ = [&](int32_t request, intptr_t, intptr_t) {
    prompted |= request == VORX_DIALOG_WAIT_FOR_DISC;
    return VORX_ANSWER_DEFAULT;
  };
  on_idle_ = [&] { return prompted; };
  EXPECT_NE(Burn(OpenDrive('E'), VORX_MEDIA_CD), VORX_BURN_OK);
  EXPECT_TRUE(prompted);
  EXPECT_TRUE(Logged("E: does not become ready")) << log_;
}

TEST_F(WaitForDisc, OverburnsOnlyWhenTheUserAgrees) {
  SimulatedDrive drive("dvd+r:1504+800");
  // The limit is above the capacity of 1504 that the question reports, which leaves the decision
  // to the user.
  uint32_t limit = 2200;
  ASSERT_EQ(VorxSetOption(VORX_OPTION_DVD_OVERBURN, &limit), 0);
  int32_t answer = VORX_ANSWER_NO;
  int questions = 0;
  on_dialog_ = [&](int32_t request, intptr_t data, intptr_t) -> int32_t {
    if (request != VORX_DIALOG_OVERBURN) return VORX_ANSWER_DEFAULT;
    ++questions;
    EXPECT_EQ(reinterpret_cast<VORX_OVERBURN_INFO*>(data)->capacity, 1504u);
    return answer;
  };
  const uint32_t flags = VORX_BURN_WRITE | VORX_BURN_VERIFY | VORX_BURN_NO_EJECT;

  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_DVD_ANY, flags), VORX_BURN_ABORTED) << log_;
  // The block still reads as zeros, so the refused burn wrote nothing there. The same disc is used
  // again for the burn that the user agrees to.
  EXPECT_EQ(drive.ReadBlocks(16, 1), std::string(2048, '\0'));
  answer = VORX_ANSWER_YES;
  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_DVD_ANY, flags), VORX_BURN_OK) << log_;
  // One question for each burn: the first answer is not remembered for the second.
  EXPECT_EQ(questions, 2);
  ExpectDataIn(drive.HostFile());
}

TEST_F(WaitForDisc, NeverOverwritesAUsedRewritableDiscUnasked) {
  SimulatedDrive drive("dvd+rw-formatted:4096", RandomBytes(64 * 2048, 2));
  const std::string before = drive.ReadBlocks(0, 64);
  int questions = 0;
  bool said_not_empty = false;
  on_dialog_ = [&](int32_t request, intptr_t data, intptr_t) -> int32_t {
    // A burn may not decide alone, even where the caller's own wait would.
    said_not_empty |=
        request == VORX_DIALOG_WAIT_FOR_DISC && data == VORX_WAIT_REWRITABLE_NOT_EMPTY;
    if (request != VORX_DIALOG_NON_EMPTY_REWRITABLE) return VORX_ANSWER_DEFAULT;
    EXPECT_TRUE(said_not_empty);
    // The first burn is refused and must keep the old data. In the second one a fresh disc goes in
    // before the answer to continue.
    if (++questions == 1) return VORX_ANSWER_NO;
    drive.Insert("dvd+rw-formatted:4096");
    return VORX_ANSWER_CONTINUE;
  };
  const uint32_t flags = VORX_BURN_WRITE | VORX_BURN_NO_EJECT;

  EXPECT_NE(Burn(OpenDrive('E'), VORX_MEDIA_DVD_ANY, flags), VORX_BURN_OK);
  // This has to come before the second burn, which changes the disc.
  EXPECT_TRUE(drive.ReadBlocks(0, 64) == before);
  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_DVD_ANY, flags), VORX_BURN_OK) << log_;
  ExpectDataIn(drive.HostFile());
}

}  // namespace
}  // namespace vorx::test
