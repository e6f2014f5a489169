/*
 * Carries one burn from the choice of recorders to the release of what it took. Burn fixes the
 * order: recorders, compilation, generator and transfer, then the wait for discs, the checks and
 * the passes. The steps hand on their results through the job's members, and a step that fails
 * throws, which Run catches before it lets End clean up. `requested_` is the caller's own object,
 * so changes to it are seen outside, while `settings_` is the job's working copy.
 */
#include "burn/job/burn_job.h"

#include "burn/api_texts.h"
#include "burn/job/burn_cd.h"
#include "burn/job/burn_log.h"
#include "burn/job/write_mode_decisions.h"
#include "burn/recorder_queries.h"
#include "burn/wait/wait_for_discs.h"
#include "core/api/vorx_api.h"
#include "core/devices/speeds.h"
#include "core/devices/underrun_protection.h"
#include "core/devices/write_modes.h"
#include "core/errors/error_texts.h"
#include "core/errors/localized_error.h"
#include "core/export_guard.h"
#include "core/report/history_log.h"
#include "core/report/report.h"
#include "platform/module.h"
#include "platform/system_info.h"

namespace vorx {
namespace {

void AddActiveRecorder(CRecArray& recorders) {
  recorders.Add(GetVorxAPI().GetActiveBurnRecorder());
  for (size_t i = 0; i < recorders.size(); ++i) {
    if (recorders.IsNameUnique(i)) continue;
    const CRecorderInfo& device = recorders[i].recorder();
    // Tells recorders of the same name apart: target 1 on host 0 gets " (1/0)" added.
    recorders[i].name += FormatStringW(u" (%d/%d)", device.target(), device.host());
  }
}

void SetMediaTypeFilterOnAllRecorders(const CRecArray& recorders, DISC_MEDIA_TYPE media) {
  SetOnAllRecorders(recorders, DriveProperty::MediumFilter, static_cast<int32_t>(media));
}

// Two more values of older callers name the active recorder too.
bool IsActiveRecorderSource(RecorderSource source) {
  constexpr int32_t kOlderActiveRecorderSources[] = {3, 4};
  return source == RecorderSource::ActiveRecorder ||
         std::ranges::count(kOlderActiveRecorderSources, static_cast<int32_t>(source)) > 0;
}

int CountImageRecorders(const CRecArray& recorders) {
  return CountRecorders(recorders, DriveProperty::IsImageRecorder);
}

}  // namespace

bool BurnCD(CCompilation& compilation, BurnSettings& settings, CProgress& progress,
            const IDiscStamp* stamp) {
  // The job is a temporary inside the guard, so its construction and destruction are covered too.
  return GuardExport(false, [&] { return BurnJob(compilation, settings, progress, stamp).Run(); });
}

bool BurnJob::Run() {
  bool succeeded = false;
  try {
    Burn();
    succeeded = true;
  } catch (BurnCDEx_t) {
    // With an empty error list the user would learn no reason, so a general failure phase is
    // shown. `running_` is empty until ClaimRecorders has announced the burn.
    if (ERRMyList().IsEmpty() && running_) {
      // Guarded because an exception that left this handler would skip End.
      GuardExport([this] { progress_.SetPhase(BurnPhase::UnspecifiedFailure); });
    }
  } catch (int code) {
    LogDetail(FormatStringW(u"unexpected int exception %d", code), 6572);
  } catch (...) {
    ReportEscapedException();
    LogShown(u"Unexpected exception", 6588);
  }
  // Reached after success and after each of the handlers, so whatever was claimed is given back.
  return End(succeeded);
}

void BurnJob::Burn() {
  CreateRobotManager();
  SelectRecorders();
  ClaimRecorders();
  StartRobots();
  PrepareCompilation();
  // Must follow PrepareCompilation, which overwrites `settings_`; PrepareRecorder may clear
  // `settings_.write`, and an earlier clearing would be lost.
  for (const auto& recorder : *recorders_) PrepareRecorder(*recorder);
  if (!image_style_) ReportRequestedSpeed();

  OpenGeneratorAndTransfer();
  ConnectTransfer();
  const WriteMode mode = DecideWriteMode(*context_, requested_);
  if (compilation_.NeedsRecorderPreparation() &&
      !compilation_.PrepareRecorders(selection_.recorders, &progress_)) {
    // Here false does not mean failure: the normal return lets Run count the burn as succeeded.
    if (compilation_.IsWrittenElsewhere()) return;
    FailBurn();
  }
  progress_.ShowPhaseText(BurnPhase::CheckingDiscs);
  ApplyFixationRule(mode);

  WaitForFirstDiscs();
  RunChecksBeforeWriting();

  if (CountRecorders(*recorders_, DriveProperty::NeedsDriverUpdate) > 0) {
    progress_.SetPhase(BurnPhase::DriverUpdateAdvised);
  }
  // The two are independent: a job may simulate, write, or do one after the other.
  if (settings_.simulate) Simulate();
  if (settings_.write) WriteCopies();
  for (size_t i = 0; i < recorders_->size(); ++i) {
    progress_.SetStage(static_cast<int32_t>(i), RecorderStage::Idle);
  }
}

void BurnJob::SelectRecorders() {
  const RecorderSource source = requested_.recorder_source;
  if (source == RecorderSource::List) {
    // The caller's list is used in place, not copied, so changes to its entries are visible to the
    // caller.
    if (requested_.recorders) recorders_ = requested_.recorders;
  } else if (source == RecorderSource::ImageRecorder) {
    recorders_->Add(&GetVorxAPI().GetImageRecorder());
  } else if (IsActiveRecorderSource(source)) {
    AddActiveRecorder(*recorders_);
  }
  // Keeps the order of `recorders_`, so an index fits both lists. It has to be filled before
  // IsImageOnly is asked below.
  for (const auto& recorder : *recorders_) selection_.recorders.push_back(&recorder->driver());

  // A speed of -1 stands for the highest.
  if (requested_.write_speed == -1) requested_.write_speed = kMaxSpeed;
  // Verification is dropped when nothing is written, when the compilation offers no check, or when
  // only images are written, unless that image is the source of a copy. The caller sees the
  // change.
  requested_.verify = requested_.verify && requested_.write &&
                      compilation_.GetDiscCheckMode() != DiscCheckMode::None &&
                      (!selection_.IsImageOnly() || source == RecorderSource::ImageRecorder);
  // True also for real recorders when the write mode has no speed, or for AudioMasterQuality at
  // kBestSpeed or above. It suppresses the speed report and selects the image phases of the
  // passes.
  image_style_ = selection_.IsImageOnly() ||
                 !GetSpecialWriteMode(requested_.write_mode).Has(SpecialWriteMode::kHasSpeed) ||
                 (requested_.write_speed >= kBestSpeed &&
                  requested_.write_mode == WriteMode::AudioMasterQuality);
}

void BurnJob::ClaimRecorders() {
  media_ = compilation_.GetMediumTypeMask();
  // One DVD type is widened to the whole family for now. ConnectTransfer sets the filter again if
  // the compilation's mask differs from this.
  if (HasAny(media_, DISC_MEDIA_TYPE::DVD_ANY)) media_ = DISC_MEDIA_TYPE::DVD_ANY;
  SetMediaTypeFilterOnAllRecorders(*recorders_, media_);
  recorders_->LockDrives(true);
  recorders_->LockMCN(true);

  progress_.ReportCopy(1, requested_.copy_count);
  running_.emplace(progress_);
  recorders_->AttachProgress(&progress_);
  for (CDRDriver* driver : selection_.recorders) {
    // Only drives with virtual sessions are told where the session starts. NextSessionAnnounced
    // changes the same attached value during a write pass.
    if (driver->GetProperty(DriveProperty::VirtualMultisession) == 0) continue;
    uint32_t start = compilation_.GetAttachedValue();
    driver->SetPropertyPtr(DriveProperty::VirtualSessionStart, &start);
  }
}

void BurnJob::PrepareCompilation() {
  generator_name_ = compilation_.GetGeneratorLibraryName(&selection_, &progress_);
  if (generator_name_.empty()) {
    // No generator and no error text means that the user cancelled; otherwise the listed error
    // speaks for itself.
    if (FindLastNonEmptyError() == kNoErrorPosition) progress_.SetPhase(BurnPhase::Cancelled);
    FailBurn();
  }
  // From here on End has to call PrepareItems.
  compilation_prepared_ = true;
  // Copied again because SelectRecorders has changed the speed and the verification since the
  // constructor made its copy.
  settings_ = requested_;
  selection_.speed = settings_.write_speed;
}

void BurnJob::PrepareRecorder(CRecorderStatus& recorder) {
  CDRDriver& driver = recorder.driver();
  const int32_t at_once = driver.GetProperty(DriveProperty::DaoAbilities) &
                          (dao_ability::kCueSheet | dao_ability::kRaw);
  // Either ability is enough; the burn fails only when the drive has neither cue sheet nor raw
  // writing.
  if (compilation_.GetCloseMode() == CloseMode::DiscAtOnceOnly && at_once == 0) {
    ERRAdd(CLocalizedError(kBurnSource, 3237, ApiError::NoDiscAtOnce));
    FailBurn();
  }
  // One recorder that cannot write turns writing off for the whole job, since the setting is
  // shared.
  if (driver.GetProperty(DriveProperty::CanWrite) == 0) settings_.write = false;

  CVorxAPI& api = GetVorxAPI();
  // A configured 0, like a missing entry, leaves the drive's own value alone.
  if (const int32_t streaming = api.GetInt(u"Recorder", u"StreamRecording", 0)) {
    driver.SetProperty(DriveProperty::StreamRecording, streaming);
  }
  // Needs a drive with the technology and a wish for it, from the settings or the configuration.
  // The result is set even when false, so that no earlier value stays in force.
  const bool protect = driver.GetProperty(DriveProperty::UnderrunTechnology) != 0 &&
                       (settings_.underrun_protection || api.GetInt(u"Recorder", u"BUFE", 0) != 0);
  driver.SetProperty(DriveProperty::UnderrunProtection, protect);
  const std::u16string name = protect ? CBufferUnderrunQuery(driver).GetDriveProtectionName() : u"";
  if (!name.empty()) {
    LogShown(recorder.name + u"\n" + LoadText(ApiText::UnderrunProtectionOn, name), 3285,
             ErrorIcon::Asterisk);
  }
}

void BurnJob::ReportRequestedSpeed() {
  ReportSpeed();
  for (const auto& recorder : *recorders_) {
    if (recorder->IsImageRecorder()) continue;
    progress_.SetSpeed(settings_.write_speed,
                       recorder->driver().GetProperty(DriveProperty::BaseSpeed));
  }
}

void BurnJob::OpenGeneratorAndTransfer() {
  selection_.write_mode = settings_.write_mode;
  selection_.close_disc = settings_.close_disc;
  selection_.smart_scan = settings_.smart_scan;
  selection_.progress = &CGPProgress::Instance();
  selection_.buffer_size = GetVorxAPI().settings().write_buffer_size;
  // Several physical recorders get half the buffer if it exceeds a third of the memory: with 600
  // MB of memory and a buffer of 256 MB, 200 is less than 256 and 128 MB remain. Otherwise the
  // compilation's extra is added, except for track-at-once.
  if (std::ssize(*recorders_) - CountImageRecorders(*recorders_) > 1) {
    if (GetTotalPhysicalMemory() / 3 < selection_.buffer_size) selection_.buffer_size /= 2;
  } else if (settings_.write_mode != WriteMode::TrackAtOnce) {
    selection_.buffer_size += compilation_.GetExtraBufferSize();
  }

  // Kept in a member declared before `generator_`, so the library stays loaded for as long as the
  // generator's code is needed.
  generator_module_ = platform::Module::Load(generator_name_);
  if (!generator_module_) {
    LogShown(u"The generator \"" + generator_name_ + u"\" cannot be loaded from " +
                 platform::GetLibraryFolder(),
             3360);
  }
  if (auto* open = generator_module_.Find<OpenGeneratorFunction>(kOpenGeneratorName)) {
    generator_.reset(open());
  }
  if (generator_) transfer_ = OpenTransfer(selection_, kTransferVersion);
  // One check for a missing generator and for a transfer that could not be opened.
  if (!transfer_) {
    ERRAdd(CLocalizedError(kBurnSource, 3361, ApiError::CannotConnectTransfer));
    FailBurn();
  }
  progress_.ReportTransfer(transfer_.get());
  context_.emplace(*recorders_, *transfer_, *generator_, compilation_, progress_, settings_,
                   selection_);
}

void BurnJob::ConnectTransfer() {
  const int images = CountImageRecorders(*recorders_);
  const bool begun = compilation_.BeginBurnSession(static_cast<int>(recorders_->size()) - images,
                                                   images, settings_.copy_count);
  // The phase is reported before Require throws, so that a refusal is shown as such.
  progress_.SetPhase(begun ? BurnPhase::BurnSessionBegun : BurnPhase::BurnRefused);
  Require(begun);

  const bool connected = transfer_->Connect(*generator_, compilation_, progress_);
  progress_.SetPhase(connected ? BurnPhase::TransferConnected : BurnPhase::TransferNotConnected);
  Require(connected);

  // The mask is asked for again once the transfer is connected, and the drives' filter follows it.
  if (compilation_.GetMediumTypeMask() != media_) {
    media_ = compilation_.GetMediumTypeMask();
    SetMediaTypeFilterOnAllRecorders(*recorders_, media_);
  }
}

// A compilation that describes a whole disc says itself whether that is closed.
void BurnJob::ApplyFixationRule(WriteMode mode) {
  if (!compilation_.GetFixationControl() || settings_.keep_close_choice) return;
  // Closing is the default, and it stands when the compilation has no layout to offer.
  context_->SetCloseDisc(true);
  const std::unique_ptr<CTrackInfo> layout = compilation_.CreateTrackInfo(false);
  if (!layout) return;
  for (CDRDriver* driver : selection_.recorders) {
    bool close = !(layout->GetDiscFlags() & disc_flag::kWritable);
    // A layout marked writable would leave the disc open, but a drive that closes data discs in
    // disc-at-once mode overrules it, so the settings are made to agree.
    if (!close && mode == WriteMode::DiscAtOnce &&
        (driver->GetProperty(DriveProperty::DaoAbilities) & dao_ability::kClosesDataDiscs)) {
      LogDetail(u"Switch to fixate the disc as we burn in DAO on a SONY-drive", 3849);
      close = true;
    }
    requested_.close_disc = close;
    context_->SetCloseDisc(close);
  }
}

void BurnJob::WaitForFirstDiscs() {
  // Marks the end of the error list, so that a failed wait can be told from one that gave its
  // reason. Only without a newer entry is a general text added.
  const ErrorMark before;
  if (WaitForDiscMulti(*context_, stamp_, GetWaitRobots())) return transfer_->OnDiscsReady();
  if (FindLastNonEmptyError() <= before.position()) {
    AddVisibleError(u"The wait for a suitable disc was given up.");
  }
  FailBurn();
}

// Every step is tried, whatever became of those before it.
bool BurnJob::End(bool succeeded) {
  bool clean = true;
  // Runs one release under its own guard. If it throws, `clean` becomes false and the next step
  // still runs, so End returns false even when the copies were written.
  const auto step = [&clean](auto release) {
    clean &= GuardExport(false, [&] {
      release();
      return true;
    });
  };
  step([&] { compilation_.EndBurnSession(); });
  // The items are told of success only if a write pass ran and the burn succeeded; a mere
  // simulation gives false.
  if (compilation_prepared_) step([&] { compilation_.PrepareItems(written_ && succeeded); });
  step([&] { recorders_->UnlockTrays(/*eject_on_unlock=*/false); });
  step([&] { recorders_->LockMCN(false); });
  // Robots that give up the job turn a success into a failure here, before the history is written.
  step([&] { succeeded = EjectDiscs(succeeded); });
  if (transfer_) step([&] { transfer_->EndProgress(); });
  step([&] { WriteHistory(succeeded); });
  step([&] { image_.reset(); });
  step([&] { recorders_->UnlockTrays(/*eject_on_unlock=*/!requested_.keep_in_drive); });
  // The borrowed pointer is cleared before the file that it refers to is destroyed.
  selection_.cache_file = nullptr;
  step([&] { cache_file_.reset(); });
  step([&] { recorders_->AttachProgress(nullptr); });
  // An abort during the steps above still counts, unless the images were already whole.
  step([&] { succeeded = succeeded && !IsAborted(); });

  if (running_) step([&] { progress_.ReportTransfer(nullptr); });
  // The transfer is finished before the generator that it was connected to goes, and closed after
  // that.
  if (transfer_) step([&] { transfer_->Finish(); });
  step([&] { compilation_.NotifyEndOfBurn(); });
  generator_.reset();
  if (transfer_) step([&] { transfer_->Close(); });
  // Their robots still hold dialogs of the global manager.
  step([&] { recorder_robots_.clear(); });
  step([&] { robots_.reset(); });
  return succeeded && clean;
}

// Twice: some drives ignore the first request after a write. Robots take the discs themselves.
bool BurnJob::EjectDiscs(bool succeeded) {
  recorders_->MarkAllForEject();
  if (!requested_.keep_in_drive) {
    recorders_->EjectMarked(/*check_readiness=*/false, /*immediate=*/false, /*direct=*/true);
  }
  recorders_->MarkAllForEject();
  // Robots get their say even when the discs are to stay in the drives.
  if (robot_mode_) return EndRobotJob(succeeded);
  if (requested_.keep_in_drive) return succeeded;
  recorders_->EjectMarked(/*check_readiness=*/false, /*immediate=*/true, /*direct=*/false);
  return succeeded;
}

// The image on the way of a copy gets no report of its own, unless it fails.
void BurnJob::WriteHistory(bool succeeded) {
  // Without a user data folder no history is written.
  if (GetUserDataDirectory().empty()) return;
  if (succeeded && requested_.recorder_source == RecorderSource::ImageRecorder) return;
  CReport report;
  report.WriteSystemInfo(ERRMyList(), *recorders_, ERRMyList().GetFirst(), kApiErrorSource);
  AppendHistoryLog(report.GetText());
}

}  // namespace vorx
