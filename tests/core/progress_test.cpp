/*
 * Drives the two progress adapters with burn events and compares the callbacks that come out.
 * CAPIProgress passes events on through a VORX_PROGRESS record, and CVorxExtendedProgress through
 * callbacks set one by one, with phase numbers of its own. The callbacks append to one shared
 * string, so a single comparison covers their values, their number and their order. Taking the
 * string empties it for the next step.
 */
#include <gtest/gtest.h>

#include "ExtendedInterfaces/extended_progress.h"
#include "core/progress/api_progress.h"
#include "core/progress/running_burn.h"
#include "platform/format.h"
#include "support/errors/text_error.h"
#include "tests/support/library_fixture.h"

namespace vorx::test {
namespace {

// Global because the callbacks are plain functions that capture nothing. It outlives a test, so
// the fixtures clear it first.
std::string calls;

template <typename... Arguments>
int32_t Note(const char* format, const Arguments&... arguments) {
  calls += FormatStringA(format, arguments...) + ";";
  return 0;
}

std::string TakeCalls() { return std::exchange(calls, {}); }

class ApiProgress : public LibraryTest {
 protected:
  ApiProgress() { calls.clear(); }

  VORX_PROGRESS record_ = {
      .on_percent = [](void*, uint32_t percent) { return Note("%d%%", percent); },
      .enable_abort = [](void*, VORX_BOOL enable) { Note("button %d", enable); },
      .on_phase = [](void*, int32_t phase, void*) { Note("phase %d", phase); },
      .on_sub_task = [](void*, uint32_t percent) { return Note("sub %d", percent); },
  };
  // Reads record_ at each event and keeps no copy: a test may replace the callbacks later. record_
  // must be declared first, as it is passed to the constructor.
  CAPIProgress progress_{record_, /*switch_abort_button=*/true};
};

TEST_F(ApiProgress, PercentagesHoldForLargeDiscs) {
  progress_.SetProgress(50, 0);
  progress_.SetProgress(3, 2);
  // 45,000,000 times 100 exceeds 32 bits, so the percentage needs wider arithmetic to come out as
  // 75. Before it, 3 of 2 must not give more than 100, and a total of 0 must not be divided by.
  progress_.SetProgress(45'000'000, 60'000'000);
  EXPECT_EQ(TakeCalls(), "100%;75%;");
}

TEST_F(ApiProgress, EventsReachOnlyCallersThatKnowThem) {
  for (int32_t event : {36, 161, 162, 118, 9999, 39}) progress_.SetPhase(BurnPhase{event});
  EXPECT_EQ(TakeCalls(), "button 0;phase 36;phase 37;phase 33;phase -1;button 1;phase 39;");
  EXPECT_FALSE(progress_.IsAborted());
  progress_.SetPhase(BurnPhase::Cancelled);
  EXPECT_TRUE(progress_.IsAborted());

  // 5557 gets neither call, 5558 gets the phase, and 5566 gets the sub-task progress as well.
  // Passing the version as the percentage shows which round a call came from.
  for (uint32_t version : {5557, 5558, 5566}) {
    VorxSetExpectedAPIVersion(version);
    progress_.SetPhase(BurnPhase::VerifyDone);
    progress_.SetSubTaskProgress(version);
  }
  EXPECT_EQ(TakeCalls(), "phase 80;phase 80;sub 5566;");
}

TEST_F(ApiProgress, TextsAndLogLinesArriveOnceAndInOrder) {
  record_ = {
      .on_log_line = [](void*, int32_t kind, const char16_t* text) { Note("%d %s", kind, text); },
      .on_phase_text = [](void*, const char16_t* text) { Note("[%s]", text); },
  };
  // Errors wait until the next event and are logged before its own line, so "first" precedes
  // "Writing started". The plain text error never becomes a log line, the repeated stage is
  // dropped, and the final flush finds nothing new.
  AddVisibleError(u"first", ErrorIcon::Exclamation);
  AddTextError(u"only for the report");
  progress_.SetSpeed(600, 0);
  progress_.SetPhase(BurnPhase::WriteStarted);
  progress_.SetStage(0, RecorderStage::LeadIn);
  progress_.SetStage(0, RecorderStage::LeadIn);
  progress_.FlushNewErrors();
  EXPECT_EQ(TakeCalls(),
            "[Writing];2 first;0 Writing started at 4x (600 KB/s);"
            "[Writing the lead-in];0 Writing the lead-in;");
}

TEST_F(ApiProgress, TicksAndQuestionsGoToTheLibrarysCallbacks) {
  on_idle_ = [] { return Note("idle"); };
  on_dialog_ = [](int32_t request, intptr_t, intptr_t) { return request == 19; };
  CGPProgress::Instance().Update();
  {
    // Ticks reach the idle callback only while a burn is registered, so three updates give one
    // "idle".
    const ScopedRunningBurn burn(progress_);
    CGPProgress::Instance().Update();
  }
  CGPProgress::Instance().Update();
  EXPECT_EQ(TakeCalls(), "idle;");
  EXPECT_TRUE(progress_.AskUser(ProgressQuestion::RestartSystem));
  EXPECT_FALSE(progress_.AskUser(ProgressQuestion::Reconnect));
}

class ExtendedProgress : public LibraryTest {
 protected:
  ExtendedProgress() {
    calls.clear();
    progress_.SetPhaseCallback([](int32_t phase) { Note("phase %d", phase); });
    progress_.SetStateChangeCallback([](int32_t phase) { Note("state %d", phase); });
    progress_.SetWrittenCallback([](int32_t size, int32_t base) { Note("%d KB %d", size, base); });
  }

  CVorxExtendedProgress progress_;
};

TEST_F(ExtendedProgress, TranslatesPhasesAndReturnsFromAnInterlude) {
  // Phase 15 interrupts phase 12, and the event that ends it announces 12 again together with its
  // state. Not every phase changes the state: 4 and 36 arrive without one.
  for (int32_t event : {32, 98, 100, 78, 80, 37, 127, 57}) progress_.SetPhase(BurnPhase{event});
  progress_.ShowPhaseText(BurnPhase{12});
  progress_.ShowPhaseText(BurnPhase{48});
  progress_.Finish();
  EXPECT_EQ(TakeCalls(),
            "phase 12;phase 15;state 15;phase 12;state 12;phase 2;state 2;phase 4;phase 36;"
            "phase 34;state 34;phase 22;phase 0;");
}

TEST_F(ExtendedProgress, MeasuresOnlyDuringTheSpeedTest) {
  progress_.ReportWritten(1);
  progress_.SetPhase(BurnPhase::SpeedTestStarted);
  // 300 blocks of 2 KB are 600 KB. The bases 1500000 and 1000 are both reported as 1418240, while
  // 153600 passes unchanged. The final text names the measured 600 KB/s and not the 7200 that was
  // set.
  for (int32_t base_speed : {1418240, 1500000, 1000, 153600}) {
    progress_.SetSpeed(7200, base_speed);
    progress_.ReportWritten(300);
  }
  progress_.SetPhase(BurnPhase::SpeedTestDone);
  progress_.ReportWritten(1);
  EXPECT_EQ(TakeCalls(),
            "phase 10;600 KB 1418240;600 KB 1418240;600 KB 1418240;600 KB 153600;phase 11;");
  EXPECT_EQ(TakeText(VorxGetLastError()), "Speed test completed: 4x (600 KB/s)");
}

TEST_F(ExtendedProgress, AFlaggedSpeedIsOnlyNoted) {
  progress_.SetSpeedCallback(
      [](int32_t speed, int32_t base, int32_t) { Note("%d %d", speed, base); });
  const auto speed_test_text = [this] {
    progress_.SetPhase(BurnPhase::SpeedTestDone);  // names the current speed, for lack of data
    return TakeText(VorxGetLastError());
  };
  constexpr int32_t kFlag = INT32_MIN;
  // The callback gets the number with its flag, INT32_MIN + 750 = -2147482898, but the flag must
  // not show in the text. Later, a flagged 900 leaves 600 as the current speed until phase 76
  // arrives, which itself calls no phase callback.
  progress_.SetSpeed(kFlag | 750, kCdBaseSpeed);
  EXPECT_EQ(speed_test_text(), "Speed test completed: 5x (750 KB/s)");  // there was none
  progress_.SetSpeed(600, 0);
  progress_.SetSpeed(600, kCdBaseSpeed);
  progress_.SetSpeed(kFlag | 900, kCdBaseSpeed);
  EXPECT_EQ(speed_test_text(), "Speed test completed: 4x (600 KB/s)");
  progress_.SetPhase(BurnPhase{76});  // the drive has taken the noted speed
  EXPECT_EQ(speed_test_text(), "Speed test completed: 6x (900 KB/s)");
  EXPECT_EQ(TakeCalls(),
            "-2147482898 153600;phase 11;600 0;600 153600;-2147482748 153600;phase 11;phase 11;");
}

TEST_F(ExtendedProgress, KindsBeyondItsOwnArePassedAsTheLast) {
  progress_.SetStageCallback([](int32_t, int32_t stage) { Note("stage %d", stage); });
  progress_.SetReport15Callback([](int32_t, int32_t kind) { Note("15: %d", kind); });
  progress_.SetReport28Callback([](int32_t, int32_t kind) { Note("28: %d", kind); });
  progress_.SetLogLineCallback(
      [](const char16_t*, int64_t, int32_t kind) { Note("log %d", kind); });
  // Stages 12 and -1 both become 8, the last kind. Report15 and Report28 pass 0 for a kind they do
  // not have.
  for (int32_t stage : {3, 12, -1}) progress_.SetStage(0, RecorderStage{stage});
  progress_.Report15(0, 9);
  progress_.Report28(0, 3);
  progress_.Report28(0, 2);
  struct Unknown : CVorxError {
    Unknown() : CVorxError(u"f", 1, 0) {}
    std::u16string GetTypeName() const override { return u"Text"; }
    Lines Describe(DescriptionStyle) const override { return {u"odd"}; }
    ErrorKind GetErrorIcon() const override { return ErrorKind::Unknown; }
  };
  progress_.AddLogLine(Unknown());
  EXPECT_EQ(TakeCalls(), "stage 3;stage 8;stage 8;15: 0;28: 0;28: 2;log 8;");
  EXPECT_EQ(progress_.GetValue21(), 0);
  EXPECT_EQ(progress_.Query16(1), 0);
  EXPECT_EQ(progress_.SetSubTaskProgress(1), 0);
}

TEST_F(ExtendedProgress, TheAbortFlagAnswersWhereNoCallbackDoes) {
  CVorxExtendedProgress* progress = CreateExtendedProgress();
  EXPECT_FALSE(progress->SetProgress(1, 2));
  ExtendedProgressSetAbortFlag(progress, true);
  EXPECT_TRUE(progress->SetProgress(1, 2));
  // From here the callback's answer counts: its 0 lets the work go on even though the abort flag
  // is still set and IsAborted says so.
  ExtendedProgressSetProgressCallback(progress, [](uint32_t, uint32_t) { return 0; });
  EXPECT_FALSE(progress->SetProgress(1, 2));
  EXPECT_TRUE(progress->IsAborted());
  EXPECT_EQ(ExtendedProgressGetStageCallback(progress), nullptr);
  ExtendedProgressRelease(progress);
}

}  // namespace
}  // namespace vorx::test
