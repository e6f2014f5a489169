/*
 * Runs the prompt for one recorder's disc and keeps a record of it. WaitLoop() calls PollOnce() at
 * intervals; that runs the disc tests, tells the user what changed and hands a wrong disc to
 * HandleWrongDisc(), whose answer may end the wait. SetStatus() and SetMediumInDrive() raise
 * changed_ when they alter something, and PollOnce() takes that flag down again to decide on a new
 * report. ReportStatus() also adds to protocol_, which the destructor logs with the other
 * collected texts.
 */
#include "burn/wait/dlg_wait_cd.h"

#include <utility>

#include "burn/api_texts.h"
#include "burn/recorder_queries.h"
#include "burn/wait/medium_report.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/export_guard.h"
#include "support/errors/text_error.h"
#include "support/media_info.h"

namespace vorx {
namespace {

constexpr std::u16string_view kSourceName = u"DlgWaitCD";
constexpr Milliseconds kIdleInterval{100};
constexpr Milliseconds kPollInterval{2000};

std::u16string GetMediumTypeName(DISC_MEDIA_TYPE media) {
  return media == DISC_MEDIA_TYPE::NONE ? LoadText(ApiText::NoMedium) : GetMediaTypeNames(media);
}

// A stamp outranks the need for an empty disc: when both apply, the multisession status is chosen.
WaitStatus InitialStatus(IBurnContext& context, bool has_stamp) {
  using enum WaitStatus;
  const bool writes = context.GetSettings().write;
  if (has_stamp) return writes ? MultisessionForWrite : MultisessionForSimulation;
  if (context.GetCompilation().RequiresEmptyDisc())
    return writes ? EmptyForWrite : EmptyForSimulation;
  return writes ? InsertForWrite : InsertForSimulation;
}

void ClosePrompt() { GetVorxAPI().UserDialog(VORX_DIALOG_WAIT_DONE); }

// With both kinds enabled and accepted true this gives "Write in overburning mode: YES (enabled:
// CD DVD)". With neither enabled the parenthesis is left out.
std::u16string DescribeOverburning(bool accepted) {
  const OverburnSettings& overburn = GetVorxAPI().settings().overburn;
  std::u16string text = FormatStringW(u"Write in overburning mode: %s", accepted ? u"YES" : u"NO");
  if (overburn.switches != 0 || overburn.dvd_limited) {
    text += FormatStringW(u" (enabled: %s%s)", overburn.switches != 0 ? u"CD" : u"",
                          overburn.dvd_limited ? u" DVD" : u"");
  }
  return text + u"\n";
}

}  // namespace

CDlgWaitCD::CDlgWaitCD(IBurnContext& context, size_t recorder_index, const IDiscStamp* stamp)
    : context_(&context),
      recorder_(&context.GetRecorder(recorder_index)),
      index_(recorder_index),
      stamp_(stamp),
      driver_(recorder_->driver()),
      required_(context.GetCompilation().GetMediumTypeMask()) {
  // Going from None to the first status counts as a change, so the first poll has something to
  // report.
  SetStatus(InitialStatus(context, stamp != nullptr));
  // Narrows the compilation's kinds to those this drive can write. If the drive does not answer,
  // the compilation's mask stands as it is.
  if (MediumTypes types; driver_.GetMediumTypes(types) == DriveError::Ok)
    required_ &= types.writable;
}

// Leaves context_, recorder_ and stamp_ null. PollOnce() then skips CheckWriteConditions(), and
// IsReplaceable() is false, so no erase is offered. The accessors that go through context_ must
// not be used on such an object.
CDlgWaitCD::CDlgWaitCD(CDRDriver& driver, DISC_MEDIA_TYPE required)
    : driver_(driver), required_(required) {}

CDlgWaitCD::~CDlgWaitCD() {
  GuardExport([this] { WriteProtocol(); });
}

void CDlgWaitCD::SetStatus(WaitStatus status) {
  // The result is or-ed in, so a second call with the same status does not hide a change that is
  // still to be reported.
  changed_ |= std::exchange(status_, status) != status;
}

void CDlgWaitCD::SetMediumInDrive(DISC_MEDIA_TYPE medium) {
  changed_ |= std::exchange(in_drive_, medium) != medium;
  // Set even when the same kind is found again. PollOnce() clears it before the tests, so
  // afterwards it tells whether this round read the disc.
  medium_known_ = true;
}

bool CDlgWaitCD::WaitLoop() {
  // Closes the prompt on each way out of the loop, exceptions included. The initializer sets
  // in_wait_loop_ and binds showing to it, so the destructor clears that same field.
  struct Prompt {
    bool& showing;
    ~Prompt() {
      GuardExport(ClosePrompt);
      showing = false;
    }
  } prompt{in_wait_loop_ = true};
  first_report_ = true;

  // Empty at first, so the disc is tested at once. The interval starts after a poll has ended, so
  // a slow test or an open dialog does not use it up. With 2000 ms and sleeps of 100 ms, Idle() is
  // called about 20 times between polls.
  std::optional<CStopwatch> since_poll;
  while (!GetVorxAPI().Idle()) {
    if (!since_poll || since_poll->IsExpired()) {
      if (const std::optional<bool> accepted = PollOnce()) return *accepted;
      first_report_ = false;
      since_poll.emplace(kPollInterval);
    }
    GetClock().SleepFor(kIdleInterval);
  }
  return false;
}

// Answers the wait's result when that is over.
std::optional<bool> CDlgWaitCD::PollOnce() {
  const bool was_known = std::exchange(medium_known_, false);
  DiscTest result = CheckDisc();
  if (result == DiscTest::Accepted && context_) result = CheckWriteConditions();
  // Losing sight of a disc is a change too: if the last round read it and this one did not,
  // in_drive_ may be the same while the prompt must now say that the medium was not read.
  const bool changed = std::exchange(changed_, false) || medium_known_ != was_known;
  if (result == DiscTest::Accepted) return true;
  if (result == DiscTest::WrongDisc && recorder_ && recorder_->IsImageRecorder()) {
    // Nobody can give it another disc.
    AddVisibleError(DescribeWaitStatus(status_).text);
    return false;
  }
  if (changed) ReportStatus();
  if (result == DiscTest::NotReady && !std::exchange(said_not_ready_, true)) SayNotReady();

  if (result == DiscTest::Abort) return false;
  if (result == DiscTest::WrongDisc) return HandleWrongDisc();
  RemindOnce();
  return std::nullopt;
}

std::optional<bool> CDlgWaitCD::HandleWrongDisc() {
  int32_t answer = VORX_ANSWER_EJECT;
  if (IsReplaceable() && driver_.GetProperty(DriveProperty::AskBeforeEject) != 0) {
    answer = GetVorxAPI().UserDialog(VORX_DIALOG_MEDIUM_DECISION);
    if (answer == VORX_ANSWER_YES) return true;
  }
  // Unless the first answer was yes or cancel, the erase offer replaces it, and without an offer
  // it becomes eject. Then No ends the wait, Continue leaves the disc in, and other answers eject
  // it and let the polling go on.
  if (answer != VORX_BUTTON_CANCEL) answer = OfferMediumReplacement().value_or(VORX_ANSWER_EJECT);
  if (answer == VORX_ANSWER_NO) return false;
  if (answer != VORX_ANSWER_CONTINUE) driver_.Eject(/*immediate=*/true);
  return std::nullopt;
}

bool CDlgWaitCD::IsReplaceable() const {
  return !stamp_ && context_ && replaceable_ && HasAny(required_, in_drive_);
}

bool CDlgWaitCD::IsRewritable() const { return HasDiscFlag(driver_, disc_flag::kRewritable); }

// Gives the caller the chance to erase the disc. None when that is not on offer.
std::optional<int32_t> CDlgWaitCD::OfferMediumReplacement() {
  if (!IsReplaceable()) return std::nullopt;
  // The drive is asked for the rewritable flag last, when auto_erase_ is off and the setting wants
  // the question.
  if (!auto_erase_ && !(settings().ask_about_rewritable && IsRewritable())) return std::nullopt;

  driver_.SetProperty(DriveProperty::ReplacingMedium, 1);
  if (!first_report_) ClosePrompt();
  const int32_t answer =
      GetVorxAPI().UserDialog(VORX_DIALOG_NON_EMPTY_REWRITABLE, ToHandle(&recorder_->recorder()));
  driver_.SetProperty(DriveProperty::ReplacingMedium, 0);
  if (answer != VORX_ANSWER_NO) {
    SetStatus(WaitStatus::AccessingDisc);
    ReportStatus();
    // The status has just been reported, so the next poll does not repeat it unless its tests
    // change something.
    changed_ = false;
  }
  return answer;
}

// The prompt asks for a disc, which may well be in the drive.
void CDlgWaitCD::SayNotReady() const {
  const std::u16string letter = recorder_ ? recorder_->recorder().GetDriveLetterText() : u"";
  AddVisibleError((letter.empty() ? u"The drive" : letter) + u" does not become ready.");
}

void CDlgWaitCD::RemindOnce() {
  // The order matters: the flag is set once the stopwatch has expired, so earlier polls do not use
  // up the single reminder.
  if (reminder_.IsExpired() && !std::exchange(reminded_, true)) {
    GetVorxAPI().UserDialog(VORX_DIALOG_WAIT_REMINDER);
  }
}

void CDlgWaitCD::ReportStatus() {
  const WaitStatusInfo info = DescribeWaitStatus(status_);
  std::u16string in_drive = GetMediumTypeName(in_drive_);
  const std::u16string required = GetMediumTypeName(required_);
  // Logged per change of status, not per report: another disc with the same status updates the
  // prompt alone. This comes before in_drive is replaced below, so the protocol names the kind
  // last stored.
  if (std::exchange(logged_status_, status_) != status_) {
    protocol_ +=
        FormatStringW(u"%s\n\t(Medium in drive: %s. Medium required by compilation: %s.)\n",
                      info.text, in_drive, required);
  }
  if (!medium_known_) in_drive = u"(" + LoadText(ApiText::MediumNotRead) + u")";

  if (!first_report_) ClosePrompt();
  GetVorxAPI().ReportWaitCDMediumInfo(in_drive_, required_, in_drive, required);
  GetVorxAPI().UserDialog(VORX_DIALOG_WAIT_FOR_DISC, info.wait_code);
}

void CDlgWaitCD::WriteProtocol() {
  if (!medium_text_.empty()) Log(medium_text_, 315);
  CProgress* progress = context_ ? context_->GetProgress() : nullptr;
  if (progress && abort_reason_ != BurnPhase::None) progress->SetPhase(abort_reason_);
  if (!user_message_.empty()) {
    GetVorxAPI().ShowMessage(VORX_MESSAGE_REPORT, VORX_BUTTON_OK, user_message_);
  }
  if (!log_message_.empty()) Log(log_message_, 334);
  Log(DescribeOverburning(overburn_accepted_), 346);
  // An image recorder is left out. For others DescribeMedium() talks to the drive and waits for it
  // to become ready, so destroying this object can take a while.
  if (recorder_ && !recorder_->IsImageRecorder()) {
    AddTextError(u"Recorder: " + recorder_->name + DescribeMedium(driver_), kSourceName, 3034);
  }
  Log(u">>> Protocol of DlgWaitCD activities: <<<\n=========================================\n" +
          protocol_,
      537);
}

// The numbers that callers pass as line are literals and do not follow the source when it moves.
// Without a recorder the entry gets no prefix.
void CDlgWaitCD::Log(std::u16string_view text, int32_t line) const {
  std::u16string entry;
  if (recorder_) {
    const CRecorderInfo& device = recorder_->recorder();
    entry = FormatStringW(u"[%s %s] ", device.GetDriveLetterText(), device.GetName());
  }
  AddTextError(entry.append(text), kSourceName, line);
}

}  // namespace vorx
