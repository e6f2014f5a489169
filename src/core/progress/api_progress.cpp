#include "core/progress/api_progress.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "core/api/vorx_api.h"
#include "core/errors/burn_phase.h"
#include "support/text/messages.h"

namespace vorx {
namespace {

using enum BurnPhase;

constexpr std::u16string_view kErrorSource = u"APIProgress";

// The folded versions in which the progress record grew.
constexpr uint32_t kHasPhaseCallback = 5558;
constexpr uint32_t kHasSubTaskCallback = 5566;

struct CodeRange {
  int32_t first;
  int32_t last;
};

constexpr CodeRange kPublicPhases[] = {{24, 39},   {61, 68},   {73, 73},   {78, 82},  {98, 101},
                                       {105, 108}, {111, 115}, {169, 169}, {171, 179}};
constexpr CodeRange kHiddenPhases[] = {{40, 40}, {118, 118}, {127, 130}, {132, 136}};

// The events that the caller is shown a text for, with that text's number.
constexpr std::pair<BurnPhase, int32_t> kEventTexts[] = {
    {ImageCreationStarted, 30}, {CacheStarted, 31},           {SpeedTestStarted, 32},
    {SimulationStarted, 33},    {ImageSimulationStarted, 33}, {WriteStarted, 34},
    {ImageWriteStarted, 34},    {VerifyStarted, 35},          {WritingDataFiles, 73},
    {WritingFileSystem, 74},
};

bool IsWithin(std::span<const CodeRange> ranges, int32_t code) {
  return std::ranges::any_of(
      ranges, [code](CodeRange range) { return code >= range.first && code <= range.last; });
}

std::optional<int32_t> NotificationFor(BurnPhase phase) {
  if (phase == SimulationDoneWithErrors || phase == SimulationDoneWithWarnings) {
    return VORX_PHASE_SIMULATION_DONE;
  }
  if (phase == WriteDoneWithErrors || phase == WriteDoneWithWarnings) return VORX_PHASE_WRITE_DONE;
  const int32_t code = ToNumber(phase);
  if (IsWithin(kHiddenPhases, code)) return std::nullopt;
  return IsWithin(kPublicPhases, code) ? code : VORX_PHASE_UNSPECIFIED;
}

int32_t LogKindOf(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Information:
    case ErrorKind::Success: return VORX_LOG_INFO;
    case ErrorKind::Error: return VORX_LOG_ERROR;
    case ErrorKind::Warning:
    case ErrorKind::Failure: return VORX_LOG_WARNING;
    case ErrorKind::Question: return VORX_LOG_QUESTION;
    case ErrorKind::Progress: return VORX_LOG_PROGRESS;
    case ErrorKind::Log: return VORX_LOG_NOTE;
    default: return VORX_LOG_UNKNOWN;
  }
}

}  // namespace

bool AskCaller(ProgressQuestion question) {
  switch (question) {
    case ProgressQuestion::RestartSystem:
      return GetVorxAPI().UserDialog(VORX_DIALOG_RESTART_SYSTEM) == VORX_ANSWER_YES;
    case ProgressQuestion::Reconnect:
      return GetVorxAPI().UserDialog(VORX_DIALOG_RECONNECT) == VORX_ANSWER_YES;
  }
  return false;
}

bool CAPIProgress::SetProgress(uint32_t done, uint32_t total) {
  if (total == 0 || record_->on_percent == nullptr) return false;
  const auto percent = static_cast<uint32_t>(uint64_t{std::min(done, total)} * 100 / total);
  return record_->on_percent(record_->user_data, percent);
}

int32_t CAPIProgress::SetSubTaskProgress(int32_t value) {
  if (ExpectedVersion().Fold() < kHasSubTaskCallback || record_->on_sub_task == nullptr) return 0;
  return record_->on_sub_task(record_->user_data, value);
}

bool CAPIProgress::IsAborted() {
  // Remembered, for a caller that says so only once.
  if (!aborted_ && record_->is_aborted != nullptr)
    aborted_ = record_->is_aborted(record_->user_data);
  return aborted_;
}

void CAPIProgress::Update() { GetVorxAPI().Idle(); }

bool CAPIProgress::AskUser(ProgressQuestion question) { return AskCaller(question); }

void CAPIProgress::SetPhase(BurnPhase phase) {
  ERRAdd(CBurnPhase(kErrorSource, 276, phase, speed_, base_speed_));
  if (phase == ImageCreationAborted || phase == Cancelled) aborted_ = true;
  SwitchAbortButton(phase);
  if (const std::optional<int32_t> code = NotificationFor(phase)) Notify(*code);
  ShowEventText(phase);
  FlushNewErrors();
}

void CAPIProgress::SwitchAbortButton(BurnPhase phase) {
  if (!switch_abort_button_ || record_->enable_abort == nullptr) return;
  if (phase < WriteStarted || phase > WriteAborted) return;
  record_->enable_abort(record_->user_data, phase != WriteStarted);
}

void CAPIProgress::Notify(int32_t code) {
  if (ExpectedVersion().Fold() < kHasPhaseCallback || record_->on_phase == nullptr) return;
  record_->on_phase(record_->user_data, code, nullptr);
}

void CAPIProgress::ShowEventText(BurnPhase phase) {
  if (record_->on_phase_text == nullptr) return;
  if (phase == EncodingVideo || phase == EncodingPictures) ShowPhaseText(phase);
  for (const auto& [event, text] : kEventTexts) {
    if (event == phase) record_->on_phase_text(record_->user_data, LoadApiString(text).c_str());
  }
}

void CAPIProgress::ShowPhaseText(BurnPhase phase) {
  if (record_->on_phase_text == nullptr) return;
  const CBurnPhase entry(kErrorSource, 260, phase, speed_, base_speed_);
  ERRAdd(entry);
  if (const auto text = entry.GetKnownText()) {
    record_->on_phase_text(record_->user_data, text->c_str());
  }
  FlushNewErrors();
}

void CAPIProgress::SetStage(int32_t, RecorderStage stage) {
  if (std::exchange(stage_, stage) == stage) return;
  switch (stage) {
    case RecorderStage::LeadIn: return ShowPhaseText(WritingLeadIn);
    case RecorderStage::Fixating: return ShowPhaseText(Fixating);
    case RecorderStage::LeadOut: return ShowPhaseText(WritingLeadOut);
    case RecorderStage::Closing: return ShowPhaseText(ClosingSession);
    default: return;
  }
}

void CAPIProgress::AddLogLine(const CVorxError& entry) {
  const std::u16string text = GetErrorDescription(entry, /*detail=*/false);
  if (!text.empty() && record_->on_log_line != nullptr) {
    record_->on_log_line(record_->user_data, LogKindOf(entry.GetErrorIcon()), text.c_str());
  }
  if (entry.GetTypeName() != u"CDR") return;
  const DriveError error{entry.GetError()};
  if (error == DriveError::WriteSpeedLowered) Notify(VORX_PHASE_SPEED_LOWERED);
  if (error == DriveError::WriteSpeedRestored) Notify(VORX_PHASE_SPEED_RESTORED);
}

void CAPIProgress::SetSpeed(int32_t speed, int32_t base_speed) {
  speed_ = speed;
  if (base_speed != 0) base_speed_ = base_speed;
}

}  // namespace vorx
