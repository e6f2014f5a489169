/*
 * Turns the engine's events and measurements into the callbacks an application has set, and into
 * log entries. An event enters through SetPhase, where LogSpeedEvent takes out the speed events;
 * for the others the interface phase moves before or after the entry is added, then the event's
 * text is sent and new entries are flushed. SetSpeed and ReportWritten keep the figures that later
 * entries are built with, so they must come before the event that is to show them. ShowPhaseText
 * is a separate path that shows a phase without logging it.
 */
#include "ExtendedInterfaces/extended_progress.h"

#include <algorithm>
#include <new>
#include <optional>

#include "contracts/compilation/item.h"
#include "core/errors/burn_phase.h"
#include "core/progress/api_progress.h"
#include "platform/flags.h"
#include "support/text/text.h"

namespace vorx {
namespace {

constexpr std::u16string_view kErrorSource = u"ExtendedInterfaces\\ExtendedProgress";
constexpr int32_t kLastKind = 8;  // of log lines, stages and the fifteenth report

// Events that only this object tells apart.
constexpr BurnPhase kSpeedChanged{76};
constexpr BurnPhase kSpeedRefused{91};
constexpr BurnPhase kInterludeStarted{98};
constexpr BurnPhase kInterludeEnded{100};
constexpr BurnPhase kFormatStarted{122};
constexpr BurnPhase kSpeedChosen{126};
constexpr BurnPhase kLeadOutEvents[] = {BurnPhase{127}, BurnPhase{128}, BurnPhase{133},
                                        BurnPhase{181}};

// {the engine's number, the interface's} for the phases that are only shown.
constexpr std::pair<int32_t, int32_t> kShownPhases[] = {
    {1, 20},  {2, 21},  {5, 29},  {6, 22},  {12, 22}, {19, 22}, {55, 22},
    {60, 22}, {42, 33}, {43, 34}, {44, 35}, {45, 18}, {46, 19}, {47, 17},
    {49, 26}, {50, 27}, {51, 28}, {52, 23}, {69, 24}, {74, 25}, {78, 2},
    {79, 3},  {80, 4},  {81, 5},  {105, 6}, {106, 8}, {107, 9}, {108, 7},
};

// Phases set once the entry is logged, without StateChangeCallback. WriteDone, CopyImageStarted,
// SpeedTestDone and VerifyStarted are absent because other code sets their phase.
std::optional<InterfacePhase> PhaseAfter(BurnPhase event) {
  using enum BurnPhase;
  switch (event) {
    case CacheStarted: return InterfacePhase::Caching;
    case SpeedTestStarted: return InterfacePhase::SpeedTest;
    case SpeedTestFailed: return InterfacePhase::SpeedTestEnded;
    case SimulationStarted:
    case ImageSimulationStarted: return InterfacePhase::Simulating;
    case WriteStarted:
    case ImageWriteStarted: return InterfacePhase::Writing;
    case WriteFailed:
    case WriteAborted:
    case ImageWriteDone:
    case ImageWriteFailed:
    case ImageWriteAborted: return InterfacePhase::WriteEnded;
    case EncodingVideo: return InterfacePhase::EncodingVideo;
    case EncodingPictures: return InterfacePhase::EncodingPictures;
    case VerifyAborted: return InterfacePhase::VerifyAborted;
    case VerifyDone: return InterfacePhase::VerifyDone;
    case VerifyFailed: return InterfacePhase::VerifyFailed;
    default: return std::nullopt;
  }
}

int32_t UpToOr(int32_t value, int32_t last, int32_t fallback) {
  return value >= 0 && value <= last ? value : fallback;
}

// More than a fifth apart: a different medium, not a rounded figure for the same one.
bool IsOtherBaseSpeed(int64_t reported, int64_t kept) {
  // The 64-bit parameters keep the products from overflowing. With 1385 kept, 1350 counts as the
  // same speed (16200 is not below 13850, 13500 not above 16620), while 4500 differs, as 45000 is
  // above 16620. A figure of 1024 or less never counts as different.
  return reported > 1024 && (reported * 12 < kept * 10 || reported * 10 > kept * 12);
}

}  // namespace

bool CVorxExtendedProgress::SetProgress(uint32_t done, uint32_t total) {
  return on_.ProgressCallback ? on_.ProgressCallback(done, total) != 0 : aborted_;
}

int32_t CVorxExtendedProgress::SetSubTaskProgress(int32_t value) {
  return on_.SubTaskProgressCallback ? on_.SubTaskProgressCallback(value) : aborted_;
}

bool CVorxExtendedProgress::AskUser(ProgressQuestion question) { return AskCaller(question); }

void CVorxExtendedProgress::Finish() {
  SetProgress(100, 100);
  SetInterfacePhase(InterfacePhase::Idle);
  Call(on_.FinishCallback);
}

void CVorxExtendedProgress::SetPhase(BurnPhase event) {
  // Speed events end here: they send no event text and do not flush.
  if (LogSpeedEvent(event)) return;
  ActBeforeLogging(event);
  const CBurnPhase entry(kErrorSource, 537, event, speed_, base_speed_);
  ERRAdd(entry);
  ActAfterLogging(event);
  if (const auto text = entry.GetKnownText()) Call(on_.EventTextCallback, text->c_str());
  FlushNewErrors();
}

// These events only leave an entry, which the next flush shows.
bool CVorxExtendedProgress::LogSpeedEvent(BurnPhase event) {
  if (event == BurnPhase::SpeedTestDone) {
    measuring_ = false;
    SetInterfacePhase(InterfacePhase::SpeedTestEnded);
    // The kilobytes counted during the test are logged in place of the speed; with none counted,
    // the current speed is logged.
    ERRAdd(CBurnPhase(kErrorSource, 470, event, kilobytes_ > 0 ? kilobytes_ : speed_, base_speed_));
  } else if (event == kSpeedChanged || event == kSpeedChosen) {
    // SetSpeed may only have noted this speed, and the event now confirms it. Zero means none was
    // noted, so the old speed stays.
    if (last_speed_ != 0) speed_ = last_speed_;
    ERRAdd(CBurnPhase(kErrorSource, 475, event, speed_, base_speed_));
  } else if (event == kSpeedRefused) {
    ERRAdd(CBurnPhase(kErrorSource, 479, event, speed_, base_speed_));
  } else {
    return false;
  }
  return true;
}

void CVorxExtendedProgress::ActBeforeLogging(BurnPhase event) {
  // Set ahead of the entry, so PhaseCallback hears of the end before the event's text arrives.
  if (event == BurnPhase::WriteDone) SetInterfacePhase(InterfacePhase::WriteEnded);
  if (event == BurnPhase::CopyImageStarted) SetInterfacePhase(InterfacePhase::CreatingImage);
  if (std::ranges::count(kLeadOutEvents, event) > 0) {
    ReportItemText(u"");
    ChangeState(InterfacePhase::LeadOut);
  }
}

void CVorxExtendedProgress::ActAfterLogging(BurnPhase event) {
  using enum BurnPhase;
  if (event == SpeedTestStarted || event == SpeedTestFailed) measuring_ = event == SpeedTestStarted;
  // Relies on the verify events being numbered in one run: VerifyStarted sets the flag, and any
  // other event up to VerifyFailed clears it.
  if (event >= VerifyStarted && event <= VerifyFailed) verifying_ = event == VerifyStarted;
  if (event == kInterludeStarted || event == kFormatStarted) ReportItemText(u"");

  if (event == VerifyStarted) {
    ChangeState(InterfacePhase::Verifying);
  } else if (event == kInterludeStarted) {
    // Must be saved before ChangeState overwrites phase_. There is one slot, so an interlude has
    // to end before the next one starts.
    phase_before_interlude_ = phase_;
    ChangeState(InterfacePhase::Interlude);
  } else if (event == kInterludeEnded) {
    ChangeState(phase_before_interlude_);
  } else if (event == kFormatStarted) {
    ChangeState(InterfacePhase::Formatting);
  } else if (const std::optional<InterfacePhase> phase = PhaseAfter(event)) {
    SetInterfacePhase(*phase);
  }
}

void CVorxExtendedProgress::ShowPhaseText(BurnPhase phase) {
  ReportItemText(u"");
  SetProgress(0, 100);
  // Each engine number occurs once in the table, so at most one phase is set: 42 gives 33. A
  // number that is not listed leaves the phase alone, but its text is still looked up.
  for (const auto& [engines, interfaces] : kShownPhases) {
    if (engines == ToNumber(phase)) SetInterfacePhase(InterfacePhase{interfaces});
  }
  if (const auto text = CBurnPhase(kErrorSource, 240, phase, 0, 0).GetKnownText()) {
    Call(on_.PhaseTextCallback, text->c_str());
  }
}

void CVorxExtendedProgress::SetInterfacePhase(InterfacePhase phase) {
  phase_ = phase;
  Call(on_.PhaseCallback, ToNumber(phase));
}

void CVorxExtendedProgress::ChangeState(InterfacePhase phase) {
  SetInterfacePhase(phase);
  Call(on_.StateChangeCallback, ToNumber(phase));
}

void CVorxExtendedProgress::SetStage(int32_t recorder, RecorderStage stage) {
  Call(on_.StageCallback, recorder, UpToOr(ToNumber(stage), kLastKind, kLastKind));
}

void CVorxExtendedProgress::SetSpeed(int32_t speed, int32_t base_speed) {
  // With a base speed, the top bit is cleared: 0x80000FA0 is noted as 4000, and a speed_ that is
  // not 0 waits for the confirming event.
  last_speed_ = base_speed > 0 ? speed & INT32_MAX : speed;
  if (base_speed > 0 && speed >= 0) {
    speed_ = speed;
    if (IsOtherBaseSpeed(base_speed, base_speed_)) base_speed_ = base_speed;
  }
  // The first figure is taken at once, even if it was only noted, so that entries need not show 0.
  if (speed_ == 0) speed_ = last_speed_;
  Call(on_.SpeedCallback, speed, base_speed, verifying_);
}

void CVorxExtendedProgress::AddLogLine(const CVorxError& entry) {
  std::u16string text = GetErrorDescription(entry, /*detail=*/false);
  if (text.empty()) return;
  // A line break can stand in the description as two characters, a backslash and an n.
  ReplaceAll(text, u"\\n", u"\n");
  Call(on_.LogLineCallback, text.c_str(), entry.GetTime(),
       UpToOr(ToNumber(entry.GetErrorIcon()), kLastKind, kLastKind));
}

void CVorxExtendedProgress::ReportObject(const CItem* item) {
  // The temporary string lives until the callback has returned. No item gives an empty text.
  ReportItemText(std::u16string(item != nullptr ? item->GetName() : u"").c_str());
}

void CVorxExtendedProgress::ReportWritten(uint64_t blocks) {
  if (!measuring_) return;
  // A block counts as 2 KB, so 512 blocks give 1024. From 2^30 blocks on, the figure stays at
  // INT32_MAX.
  kilobytes_ = static_cast<int32_t>(std::min<uint64_t>(blocks * 2, INT32_MAX));
  Call(on_.WrittenCallback, kilobytes_, base_speed_);
}

void CVorxExtendedProgress::Report15(int32_t value, int32_t kind) {
  // A kind outside 0 to 8 becomes 0 here, not 8 as for log lines and stages.
  Call(on_.Report15Callback, value, UpToOr(kind, kLastKind, 0));
}

void CVorxExtendedProgress::Report28(int32_t value, int32_t kind) {
  Call(on_.Report28Callback, value, UpToOr(kind, 2, 0));
}

CVorxExtendedProgress* CreateExtendedProgress() { return new (std::nothrow) CVorxExtendedProgress; }

void ExtendedProgressRelease(CVorxExtendedProgress* progress) { delete progress; }

}  // namespace vorx
