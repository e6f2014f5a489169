// BurnJob's passes: the simulation, and the writing and verification of each copy.
#include "burn/job/burn_job.h"
#include "burn/job/burn_log.h"
#include "burn/job/write_mode_decisions.h"
#include "burn/recorder_queries.h"
#include "burn/wait/dlg_wait_cd.h"
#include "burn/wait/wait_for_discs.h"

namespace vorx {
namespace {

using enum BurnPhase;

constexpr int32_t kAutomaticSpeedControl = 2;

// Looks at the whole list, not just at the entries of the latest pass.
bool ErrorListHasFatalEntry() { return std::ranges::any_of(ERRGetAllErrors(), &CVorxError::Fatal); }

// While a session is written to a disc with virtual sessions, the compilation's attached value is
// where the next one may begin.
class NextSessionAnnounced {
 public:
  NextSessionAnnounced(IBurnContext& context, bool continues)
      : compilation_(context.GetCompilation()), start_(compilation_.GetAttachedValue()) {
    const MultisessionType type = compilation_.GetMultisessionType();
    // A first session stays open. A continued one does so only when the caller bound the burn to a
    // disc and the write is not incremental.
    const bool stays_open =
        type == MultisessionType::Start ||
        (type == MultisessionType::Continue && continues && !compilation_.IsIncrementalWrite());
    const bool is_virtual = stays_open && CountRecorders(context.GetRecorders(),
                                                         DriveProperty::VirtualMultisession) > 0;
    // With a start of 1000 and a session of 5000 blocks the value is 6000 during the pass. It is 0
    // when no further session can follow or no recorder has virtual sessions.
    compilation_.SetAttachedValue(
        is_virtual ? start_ + context.GetTransfer()->GetWriteSizes(0).session_blocks : 0);
  }
  // A further copy begins where this one did.
  ~NextSessionAnnounced() { compilation_.SetAttachedValue(start_); }

 private:
  // Must stay declared before `start_`, whose initializer reads through it.
  CCompilation& compilation_;
  const uint32_t start_;
};

}  // namespace

bool BurnJob::ReportOutcome(bool succeeded, const Outcomes& phases) {
  const bool aborted = IsAborted();
  // An abort outranks success: a pass that ran to its end but was aborted reports the aborted
  // phase and gives false.
  progress_.SetPhase(aborted ? phases.aborted : succeeded ? phases.done : phases.failed);
  return succeeded && !aborted;
}

// The real write will survive what ended the simulation.
bool BurnJob::WasUnderrunBridged() const {
  // Protection is required of all recorders, while one with an underrun or a write error is
  // enough.
  return recorders_->AllRecordersBufferProtected() &&
         (recorders_->AnyRecorderLastErrorIs(DriveError::BufferUnderrun) ||
          recorders_->AnyRecorderLastErrorIs(DriveError::WriteError));
}

void BurnJob::Simulate() {
  progress_.SetPhase(image_style_ ? ImageSimulationStarted : SimulationStarted);
  recorders_->MarkAllForEject();
  recorders_->ResetRecorderCounters();
  // The image is attached as the simulation's file for this pass only; WritePass attaches it again
  // as the output file.
  if (image_) image_->Attach(DriveProperty::SimulationFile);
  const bool simulated = transfer_->Run(TransferPass::Simulate);
  if (image_) image_->Detach(DriveProperty::SimulationFile);

  const BurnPhase done = ErrorListHasFatalEntry() ? SimulationDoneWithErrors : SimulationDone;
  const Outcomes outcomes =
      image_style_ ? Outcomes{ImageSimulationDone, ImageSimulationFailed, ImageSimulationAborted}
                   : Outcomes{done, SimulationFailed, SimulationAborted};
  if (!ReportOutcome(simulated, outcomes)) {
    // Without a real write to follow, the simulation's failure is the burn's.
    Require(!progress_.IsAborted() && settings_.write && WasUnderrunBridged());
  }
  if (settings_.write) ReloadAfterSimulation();
}

void BurnJob::ReloadAfterSimulation() {
  // After a bridged underrun even drives that keep their disc after a simulation get it reloaded.
  const bool all_reload = WasUnderrunBridged();
  std::vector<size_t> reloading;
  for (size_t i = 0; i < recorders_->size(); ++i) {
    CRecorderStatus& recorder = (*recorders_)[i];
    if (!all_reload &&
        recorder.driver().GetProperty(DriveProperty::KeepsDiscAfterSimulation) == 1) {
      // Errors of the reset are rolled back, so that they do not look like errors of the burn.
      const ScopedErrorRollback quiet;
      recorder.driver().Reset();
    } else {
      Require(recorder.EjectForReload());
      reloading.push_back(i);
    }
  }
  // A second loop, so that the discs have all been ejected before the first wait begins.
  for (const size_t recorder : reloading) AwaitSameDisc(recorder);
}

void BurnJob::AwaitSameDisc(size_t index) {
  CRecorderStatus& recorder = (*recorders_)[index];
  CDRDriver& driver = recorder.driver();
  // Taken first: the wait notes the address of whatever disc it accepts.
  const int32_t expected = recorder.next_writable_address;
  const int32_t can_load = driver.GetProperty(DriveProperty::CanLoad);

  CDlgWaitCD dialog(*context_, index, stamp_);
  dialog.SetStatus(can_load != 0 ? WaitStatus::AutomaticReload
                   : stamp_      ? WaitStatus::ReinsertMultisession
                                 : WaitStatus::Reinsert);
  // Other nonzero values show the automatic status too, but get no load command.
  if (can_load == 1) driver.Load(/*immediate=*/true);
  if (!dialog.WaitLoop()) {
    // Giving up the wait counts as an abort by the user.
    progress_.SetAbortFlag(true);
    FailBurn();
  }
  recorder.LockMedium(true);

  // The disc itself is asked where it goes on: the same disc goes on where it did.
  const auto method =
      transfer_->UsesAddressMethod2(index) ? AddressMethod::DiscAtOnce : AddressMethod::TrackAtOnce;
  int32_t address = 0;
  const DriveError error =
      driver.GetNextWritableAddress(transfer_->GetTrackMode(index), method, address);
  if (error != DriveError::Ok) return driver.ReportError(kBurnSource, 4875, error);
  // A negative address counts as 0: a disc that reports -150 matches an expected 0. An expected
  // 1000 against a reported 0 means another disc.
  if (std::max(address, 0) == expected) return;
  LogShown(u"wrong CD inserted", 4879);
  FailBurn();
}

void BurnJob::WriteCopies() {
  for (int copy = 0; copy < settings_.copy_count; ++copy) {
    // The first copy uses the discs that WaitForFirstDiscs accepted.
    if (copy > 0) ChangeDiscs(copy);
    WritePass(copy);
    if ((requested_.verify || selection_.smart_scan) && !selection_.IsImageOnly()) {
      VerifyPass(/*is_last_copy=*/copy + 1 == settings_.copy_count);
    }
  }
}

BurnJob::Outcomes BurnJob::GetWriteOutcomes() const {
  Outcomes phases = image_style_ ? Outcomes{ImageWriteDone, ImageWriteFailed, ImageWriteAborted}
                                 : Outcomes{WriteDone, WriteFailed, WriteAborted};
  // Has no effect on the image of a copy, for which the last return supplies its own phase.
  if (ErrorListHasFatalEntry()) phases.done = WriteDoneWithErrors;
  if (requested_.recorder_source != RecorderSource::ImageRecorder) return phases;
  return {CopyImageDone, CopyImageFailed, phases.aborted};
}

void BurnJob::WritePass(int copy) {
  // Lives for the whole pass, and restores the compilation's value also when the pass throws.
  const NextSessionAnnounced next_session(*context_, /*continues=*/stamp_ != nullptr);
  recorders_->MarkAllForEject();
  recorders_->ResetRecorderCounters();
  // A simulation or an earlier copy may have run through the generator already.
  generator_->Reset();
  const bool is_for_copy = requested_.recorder_source == RecorderSource::ImageRecorder;
  progress_.SetPhase(!image_style_ ? WriteStarted
                     : is_for_copy ? CopyImageStarted
                                   : ImageWriteStarted);
  if (HasAny(media_, DISC_MEDIA_TYPE::CD)) ReportSpeedControl();
  if (image_) image_->Attach(DriveProperty::OutputFile);
  progress_.ReportCopy(copy + 1, requested_.copy_count);

  compilation_.OnWritePassBegin();
  // Cleared before the run: whole images of the previous copy must not hide an abort of this one.
  images_whole_ = false;
  const bool succeeded = transfer_->Run(TransferPass::Write);
  compilation_.OnWritePassEnd(succeeded);
  // Set after a failed run too; End combines it with the success of the burn.
  written_ = true;
  // Set before ReportOutcome, which asks IsAborted: an abort that arrives after the last image is
  // whole is ignored there.
  images_whole_ = succeeded && selection_.IsImageOnly();
  if (image_ && succeeded) image_->MarkComplete();
  // The phases are chosen after the run because they depend on fatal entries that it may have
  // added.
  const bool goes_on = ReportOutcome(succeeded, GetWriteOutcomes());
  // A pass that was written in full but aborted still goes on if some recorder's counter, reset
  // above, is over 0. A failed pass stops the burn whatever the counters say.
  Require(goes_on || (succeeded && recorders_->MaxRecorderCounter() > 0));
}

void BurnJob::ReportSpeedControl() {
  for (CDRDriver* driver : selection_.recorders) {
    if (HasDiscFlag(*driver, disc_flag::kRewritable) ||
        driver->GetProperty(DriveProperty::SpeedControlOff) != 0 ||
        driver->GetProperty(DriveProperty::SpeedControl) != kAutomaticSpeedControl) {
      continue;
    }
    const std::optional<std::string> name = driver->GetText(DriveProperty::SpeedControlName);
    // A drive without a name compares unequal to both and gets the general phase.
    progress_.SetPhase(name == "SMART-BURN"   ? SmartBurnActive
                       : name == "Auto Pilot" ? AutoPilotActive
                                              : SpeedControlActive);
  }
}

void BurnJob::VerifyPass(bool is_last_copy) {
  const bool smart = selection_.smart_scan;
  progress_.SetPhase(smart ? SmartScanStarted : VerifyStarted);
  // A failed reload is only logged; the check is tried all the same.
  if (!EjectAndReloadDiscs(*context_)) {
    LogDetail(u"Eject and reload failed!\n", is_last_copy ? 6089 : 5389);
  }
  const bool verified = CheckDiscs();
  // On an aborted check no phase is reported. After the last copy nothing is thrown here, but End
  // still turns the result into false.
  if (progress_.IsAborted()) return Require(verified || is_last_copy);

  const BurnPhase done = transfer_->HasVerifyNotice() ? VerifyDoneWithNotice
                         : smart                      ? SmartScanDone
                                                      : VerifyDone;
  progress_.SetPhase(verified ? done : smart ? SmartScanFailed : VerifyFailed);
  Require(verified);
}

bool BurnJob::CheckDiscs() {
  const DiscCheckMode mode = compilation_.GetDiscCheckMode();
  if (mode == DiscCheckMode::ByTransfer || mode == DiscCheckMode::ByTransferRaw) {
    return transfer_->Run(TransferPass::Verify);
  }
  // The recorders' disc information is read anew, since it dates from before the write.
  for (const auto& recorder : *recorders_) recorder->RefreshDiscInfo();
  return compilation_.CheckRecorderDiscs(selection_.recorders, &progress_);
}

void BurnJob::ChangeDiscs(int next_copy) {
  // The trays are unlocked first, for a locked drive would refuse the eject.
  recorders_->UnlockTrays(/*eject_on_unlock=*/false);
  recorders_->MarkAllForEject();
  recorders_->EjectMarked(/*check_readiness=*/false, /*immediate=*/false, /*direct=*/true);
  ChangeDiscsByRobots(next_copy);
  if (image_) image_->ChooseImageFileName();
  if (!WaitForDiscMulti(*context_, stamp_, GetWaitRobots())) {
    progress_.SetAbortFlag(true);
    for (size_t i = 0; i < recorders_->size(); ++i) {
      if (!recorder_robots_[i]) (*recorders_)[i].participates = false;
    }
    FailBurn();
  }
  const int32_t speed = GetCommonWriteSpeed(*recorders_, settings_.write_speed);
  // A speed of 0 or one from kMaxSpeed upwards keeps the earlier choice.
  if (speed > 0 && speed < kMaxSpeed) {
    selection_.speed = speed;
    ReportSpeed();
  }

  ApplyLayerBreak(*context_);
  // The discs of a backup differ from each other.
  if (compilation_.IsBackup()) {
    // The old connection is finished and the copy index set before Connect, so that the transfer
    // is prepared for the new disc's content. The index counts from 0: the second disc is 1.
    transfer_->Finish();
    generator_->SetCopyIndex(next_copy);
    Require(transfer_->Connect(*generator_, compilation_, progress_) && transfer_->Prepare());
  }
  // The image file was made anew for the copy.
  const bool prepares_all = compilation_.IsBackup() || !image_;
  for (size_t i = 0; i < recorders_->size(); ++i) {
    // `image_` is read only when `prepares_all` is false, which implies that it is set. With three
    // recorders and the image on index 1, recorders 0 and 2 are prepared.
    if (prepares_all || i != image_->recorder()) Require(transfer_->PrepareRecorder(i));
  }
  StartTransfer();
}

}  // namespace vorx
