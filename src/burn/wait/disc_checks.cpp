// CDlgWaitCD's tests of the drive, and of the kind and the state of its disc.
#include <utility>

#include "burn/api_texts.h"
#include "burn/recorder_queries.h"
#include "burn/wait/dlg_wait_cd.h"
#include "burn/wait/medium_report.h"
#include "compilation/data/udf_compilation.h"
#include "compilation/data/udf_settings_validation.h"
#include "core/api/vorx_api.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

using enum DISC_MEDIA_TYPE;

constexpr int32_t kReadyTimeout = 30000;
constexpr auto kLayerJumpMedia = DVD_M_R9 | HD_DVD_R_DL;
constexpr auto kMediaThatCountFreeBlocks = BD_ANY_R | DVD_M_R9 | DVD_M_RW9;
// They take a whole session even though one is open.
constexpr auto kMediaThatAllowOpenSessions = BD_ANY_R | DVD_M_RW;
constexpr auto kRecordableButCd = RECORDABLE & ~CD;

std::u16string_view GetResultText(DiscTest result) {
  switch (result) {
    case DiscTest::Abort: return u"Abort disc checking";
    case DiscTest::WrongDisc: return u"Wrong CD";
    case DiscTest::NotReady: return u"Drive not ready";
    case DiscTest::NoMedium: return u"No medium in drive";
    case DiscTest::Decided: return u"Autodecision made";
    default: return u"Unknown error";
  }
}

// Decided counts as failed too, so it ends the chain of tests and reaches the caller unchanged.
bool Failed(DiscTest result) { return result != DiscTest::Accepted; }

}  // namespace

// The tests build on each other: the drive must be ready before the medium is identified, and the
// medium known before tracks, sizes and room are judged. Only a full pass sets tests_passed_,
// without which CheckWriteConditions aborts. Without a context just the drive and the stamp are
// tested.
DiscTest CDlgWaitCD::CheckDisc() {
  tests_passed_ = false;
  replaceable_ = true;
  CProgress* progress = context_ ? context_->GetProgress() : nullptr;
  if (progress && progress->IsAborted()) return DiscTest::Abort;
  DiscTest result = CheckDriveAndStamp();
  // After tracks that could not be made for the last disc, this one counts as wrong once.
  const bool was_valid = std::exchange(disc_info_valid_, true);
  if (!was_valid && !Failed(result)) return DiscTest::WrongDisc;
  if (Failed(result) || !context_) return result;

  const bool has_tracks = context_->GetGenerator() && context_->GetGenerator()->GetFirstItem();
  // ReadDiscState asks for the next writable address with this mode, so it is set before any
  // reading. A context without tracks falls back to audio.
  track_mode_ = has_tracks ? transfer()->GetTrackMode(index_) : TRM_AUDIO_NOPRE;
  DecideNeedsEmpty();

  if (Failed(result = CheckMediumType())) {
    if (result != DiscTest::Abort) {
      // An abort is left out because it may already have put its own text into log_message_.
      log_message_ =
          FormatStringW(u"Disc check failed: Medium not allowed (%s)\n", GetResultText(result));
    }
    return result;
  }
  if (transfer() && Failed(result = CheckAgainstTransfer())) return result;
  // A second reading when there is a transfer: CheckAgainstTransfer may have prepared the tracks
  // anew since the first, and the address and free blocks must match them. Without a transfer this
  // is the only one.
  if (Failed(result = ReadDiscState())) return result;
  if (transfer()) sizes_ = transfer()->GetWriteSizes(index_);
  tests_passed_ = true;
  return DiscTest::Accepted;
}

// To be called after CheckDisc has passed, with at least one of speed test, simulation and writing
// chosen.
DiscTest CDlgWaitCD::CheckWriteConditions() {
  if (!tests_passed_ || !(settings().speed_test || settings().simulate || settings().write)) {
    return DiscTest::Abort;
  }
  const ScopedErrorRollback quiet;
  int64_t capacity = 0;
  const DiscTest result = CheckCapacity(capacity);
  // Only WrongDisc goes on to the shortage handling, which makes it an abort with a message if
  // this very disc had to be continued. The capacity passed on is the one CheckCapacity compared
  // with.
  if (result == DiscTest::WrongDisc) return HandleCapacityShortage(capacity);
  if (Failed(result)) return result;
  const DiscTest emptiness = CheckEmptyDisc();
  if (Failed(emptiness)) return emptiness;
  // Lets the compilation settle how it ends the session.
  if (settings().write) compilation().GetSessionCloseMode();
  return DiscTest::Accepted;
}

// The errors with a cause of their own are picked out first, and whatever is left becomes
// NotReady. Without a stamp any disc that is ready passes.
DiscTest CDlgWaitCD::CheckDriveAndStamp() {
  const ScopedErrorRollback quiet;
  const DriveError error = driver_.WaitUnitReady(kReadyTimeout);
  if (error == DriveError::DriveInUse) return Abort(BurnPhase::DriveInUse);
  if (error == DriveError::MediumNotSupported) return Refuse(WaitStatus::MediumUnsupported);
  if (IsNoMedium(error)) return DiscTest::NoMedium;
  if (error != DriveError::Ok) return DiscTest::NotReady;
  return !stamp_ || stamp_->MatchesDiscIn(driver_) ? DiscTest::Accepted : DiscTest::WrongDisc;
}

DiscTest CDlgWaitCD::CheckAgainstTransfer() {
  // Read first because the UDF and track steps below use in_drive_, next_writable_ and
  // free_blocks_. A failure is judged only after the tracks have been adapted to the medium, so
  // sizes_ is up to date even for a refused disc.
  const DiscTest state = ReadDiscState();
  const std::optional<DiscCapacity> capacity = ReadCapacity();
  bool udf_changed = false;
  DiscTest result = FitUdfSettings(udf_changed);
  if (Failed(result)) return result;
  // TracksNeedPreparation stands first so that it runs even when the UDF settings have changed.
  // The other way round, || would skip it and the compilation would not hear of the recorder
  // event.
  if ((TracksNeedPreparation() || udf_changed) && !PrepareTracksAnew()) {
    // Makes the next CheckDisc report a wrong disc once more, even if its drive test passes.
    disc_info_valid_ = false;
    return DiscTest::WrongDisc;
  }
  // Taken after the preparation, which may have changed the sizes, and before CheckTotalCapacity,
  // which reckons with them.
  sizes_ = transfer()->GetWriteSizes(index_);

  if (Failed(state)) return DiscTest::WrongDisc;
  if (!capacity) {
    replaceable_ = false;
    return DiscTest::WrongDisc;
  }
  if (Failed(result = CheckTotalCapacity(capacity->total))) return result;
  if (Failed(result = CheckOpenSession())) return result;
  if (transfer()->PrepareRecorder(index_)) return DiscTest::Accepted;
  log_message_ = u"Disc check failed: Initializing Disc Info\n";
  return recorder_->IsImageRecorder() ? DiscTest::Abort : Refuse(WaitStatus::DiscInfoUnreadable);
}

void CDlgWaitCD::DecideNeedsEmpty() {
  const bool required = compilation().RequiresEmptyDisc();
  const bool appends_at_once =
      (driver_.GetProperty(DriveProperty::DaoAbilities) & dao_ability::kAppend) ||
      driver_.GetProperty(DriveProperty::VirtualMultisession) != 0;
  // Writing disc at once needs an empty disc unless the drive can append in that mode or offers
  // virtual sessions. GetLastWriteAddress and CheckEmptyDisc depend on this value, so it is
  // decided before them.
  needs_empty_ = required || (WritesDiscAtOnce() && !appends_at_once);
  driver_.SetProperty(DriveProperty::WillCloseEmptyDisc, required && settings().close_disc);
}

DiscTest CDlgWaitCD::CheckMediumType() {
  MediumTypes types;
  // If the drive cannot name its medium, the disc is taken for a CD and passes only where a CD is
  // wanted.
  if (driver_.GetMediumTypes(types) != DriveError::Ok) types.in_drive = CD;
  SetMediumInDrive(types.in_drive);
  medium_text_ = HasAny(in_drive_, CDRW) && IsRewritable() ? DescribeRewritableCd(driver_) : u"";
  if (HasAny(in_drive_, required_)) return CheckOpenDualLayer();

  replaceable_ = false;
  // The drive could write a wanted medium, so another disc helps and the wait may go on. If it can
  // write none of them, no disc will do and the check aborts.
  if (HasAny(types.writable, required_)) return Refuse(WaitStatus::WrongMedium);
  return Abort(BurnPhase::MediumNotWritableByRecorder, LoadText(ApiText::CannotWriteMedia));
}

// Such a disc can stay open only with layer-jump recording, and that only with UDF.
DiscTest CDlgWaitCD::CheckOpenDualLayer() {
  // A disc that is to be closed passes whatever the drive can do, since the restriction concerns
  // only discs left open.
  if (!HasAny(in_drive_, kLayerJumpMedia) || settings().close_disc) return DiscTest::Accepted;
  const bool can_jump = driver_.GetProperty(DriveProperty::CanLayerJump) != 0;
  if (can_jump && compilation().IsUDFOnly()) return DiscTest::Accepted;
  replaceable_ = false;
  if (HasAny(in_drive_, HD_DVD_R_DL)) return Refuse(WaitStatus::HdDvdDualLayerMultisession);
  return Refuse(can_jump ? WaitStatus::LayerJumpNeedsUdf : WaitStatus::NeedsLayerJump);
}

// Once for each kind of medium, so that the user is not asked at every poll.
DiscTest CDlgWaitCD::FitUdfSettings(bool& changed) {
  CUDFCompilationImpl* data = FindUDFCompilation(compilation());
  if (!data || !(data->IsUDFOnly() || data->IsBridge())) return DiscTest::Accepted;
  // Noted before anything is corrected or asked. A later poll with the same kind of medium is
  // therefore accepted at once and leaves `changed` as the caller set it, while another kind
  // starts the validation again.
  if (std::exchange(udf_fitted_to_, in_drive_) == in_drive_) return DiscTest::Accepted;

  changed = CorrectUDFSettings(in_drive_, compilation());
  // Validated after the correction, so only what could not be corrected is reported.
  const auto [severity, problem] = ValidateUDFSettings(in_drive_, compilation());
  if (severity == UDFValidationResult::Severity::Ok) return DiscTest::Accepted;
  const std::u16string text = LoadApiString(ToNumber(problem));
  if (severity == UDFValidationResult::Severity::Error) {
    // The cast relies on both enumerations using the same numbers for these problems; renumbering
    // one of them would show the wrong status.
    SetStatus(static_cast<WaitStatus>(problem));
    AddVisibleError(text);
    return Abort(BurnPhase::None, text);
  }
  // A caller without a dialog callback answers "no" to everything, but has made no choice.
  const int32_t answer = GetVorxAPI().ShowMessage(VORX_MESSAGE_GO_ON, VORX_BUTTON_GO_ON, text);
  const bool goes_on = answer == VORX_BUTTON_GO_ON || answer == VORX_ANSWER_NO;
  return goes_on ? DiscTest::Accepted : Abort(BurnPhase::Cancelled);
}

DiscTest CDlgWaitCD::ReadDiscState() {
  // Cleared first, so that an early return leaves no figures from the previous disc behind.
  next_writable_ = 0;
  free_blocks_ = 0;
  // Decides auto_erase_, which the next test needs.
  SetUpVirtualSessions();
  if (auto_erase_ && !stamp_) {
    const std::unique_ptr<CTrackInfo> disc = driver_.GetDiscInfo(/*reread=*/true);
    // A disc that would be overwritten but has tracks is not taken silently. The prompt's loop
    // refuses it with a status, and outside the loop the result is Decided. A stamped disc skips
    // this, since it was asked for by its identity.
    if (disc && disc->GetTrackCount() != 0) {
      return in_wait_loop_ ? Refuse(WaitStatus::RewritableNotEmpty) : DiscTest::Decided;
    }
  }

  const auto method = UsesAddressMethod2() ? AddressMethod::DiscAtOnce : AddressMethod::TrackAtOnce;
  int32_t address = 0;
  const DriveError error = driver_.GetNextWritableAddress(track_mode_, method, address);
  if (IsNoMedium(error)) return DiscTest::NoMedium;
  if (error != DriveError::Ok) {
    return Refuse(IsRewritable() ? WaitStatus::RewritableNotEmpty : WaitStatus::NotWritable);
  }
  // The drive may report a negative address, for example -150, which becomes 0. A disc at 0 counts
  // as empty in the later tests, and the recorder gets the same value.
  recorder_->next_writable_address = next_writable_ = std::max(address, 0);
  if (HasAny(in_drive_, kMediaThatCountFreeBlocks)) {
    free_blocks_ = GetDiscFreeAndUsedBlocks(driver_, in_drive_).value_or(DiscUsage()).free;
  }
  return DiscTest::Accepted;
}

// A disc with virtual sessions is overwritten, unless the compilation has several tracks.
void CDlgWaitCD::SetUpVirtualSessions() {
  const int32_t abilities = driver_.GetProperty(DriveProperty::VirtualMultisession);
  auto_erase_ = needs_format_ = false;
  if (abilities == 0) {
    // A start left from a drive with virtual sessions must not carry over to one without them.
    if (compilation().GetAttachedValue() != 0) compilation().SetAttachedValue(0);
    return;
  }
  uint32_t start = compilation().GetAttachedValue();
  driver_.SetPropertyPtr(DriveProperty::VirtualSessionStart, &start);
  const std::unique_ptr<CTrackInfo> layout = compilation().CreateTrackInfo(false);
  // One track, or no layout, means overwriting. Three tracks mean keeping the sessions if the mask
  // names a recordable medium other than CD, and overwriting if it names only CD.
  auto_erase_ = !layout || layout->GetTrackCount() < 2 ||
                !HasAny(compilation().GetMediumTypeMask(), kRecordableButCd);
  if (abilities & virtual_session::kSwitchable) {
    driver_.SetProperty(DriveProperty::KeepVirtualSessions, !auto_erase_);
    // Formatting matters only when the sessions are kept. CheckTotalCapacity uses this to turn
    // down a DVD-RW in restricted overwrite mode.
    needs_format_ = !auto_erase_ && (abilities & virtual_session::kNeedsFormat);
  }
}

bool CDlgWaitCD::TracksNeedPreparation() {
  bool needed = compilation().OnRecorderEvent(in_drive_);
  for (auto* track = context_->GetGenerator()->GetFirstItem(); track;
       track = track->GetNextItem()) {
    // |= does not stop at the first "yes", so each track is told the medium, the address and the
    // free blocks.
    needed |= track->NeedsPreparationFor(in_drive_, next_writable_, free_blocks_);
  }
  return needed;
}

bool CDlgWaitCD::PrepareTracksAnew() {
  driver_.SetProperty(DriveProperty::TracksChanged, 1);
  // The old connection is finished before the items are prepared and connected again.
  transfer()->Finish();
  if (compilation().NeedsFullPreparation()) {
    compilation().PrepareItems(/*written=*/false);
    const CRecorderSelection none;
    // Without a generator library the tracks cannot be made, and the false makes
    // CheckAgainstTransfer refuse the disc.
    if (compilation().GetGeneratorLibraryName(&none, nullptr).empty()) return false;
  }
  return transfer()->Connect(*context_->GetGenerator(), compilation(), *context_->GetProgress());
}

DiscTest CDlgWaitCD::CheckOpenSession() {
  if (!WritesDiscAtOnce() ||
      HasAny(compilation().GetMediumTypeMask(), kMediaThatAllowOpenSessions)) {
    return DiscTest::Accepted;
  }
  const std::unique_ptr<CTrackInfo> disc = driver_.GetDiscInfo(/*reread=*/false);
  // Disc information that cannot be read counts as "not open" and does not stop the burn here.
  const bool is_open = disc && disc->GetDiscStatus() == DiscStatus::SessionOpen;
  return is_open ? Abort(BurnPhase::SessionLeftOpen) : DiscTest::Accepted;
}

// Emptiness is judged by the next writable address alone, so ReadDiscState must have run for this
// disc.
DiscTest CDlgWaitCD::CheckEmptyDisc() {
  return needs_empty_ && next_writable_ != 0 ? Refuse(WaitStatus::NotEmpty) : DiscTest::Accepted;
}

DiscTest CDlgWaitCD::Refuse(WaitStatus status) {
  SetStatus(status);
  return DiscTest::WrongDisc;
}

// An empty message leaves both texts as they were, so an earlier explanation survives.
DiscTest CDlgWaitCD::Abort(BurnPhase reason, std::u16string message) {
  abort_reason_ = reason;
  if (!message.empty()) log_message_ = user_message_ = std::move(message);
  return DiscTest::Abort;
}

}  // namespace vorx
