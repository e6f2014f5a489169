// What BurnJob does between the wait for discs and its first pass.
#include "burn/api_texts.h"
#include "burn/job/burn_job.h"
#include "burn/job/burn_log.h"
#include "burn/job/cache_file.h"
#include "burn/recorder_queries.h"
#include "core/api/vorx_api.h"
#include "core/devices/speed_text.h"

namespace vorx {
namespace {

constexpr int32_t kSlowestSpeed = 150;

bool WritesIntoFile(CDRDriver& driver, const BurnSettings& settings) {
  return (settings.simulate && driver.GetProperty(DriveProperty::SimulationFile) == 1) ||
         (settings.write && driver.GetProperty(DriveProperty::OutputFile) == 1);
}

std::u16string GetAttachedFileName(CDRDriver& driver) {
  void* file = nullptr;
  driver.GetPropertyPtr(DriveProperty::HasOutputFile, &file);
  return file ? static_cast<PFile*>(file)->GetFileName() : u"";
}

bool AskToGoOn(ApiText question) {
  return GetVorxAPI().ShowMessage(VORX_MESSAGE_GO_ON, VORX_BUTTON_GO_ON, LoadText(question)) ==
         VORX_BUTTON_GO_ON;
}

// Lets the user stop a burn that would add a session which players may not read.
bool CheckWriteProposal(const CWriteProposal& proposal, const CTrackInfo& disc) {
  if (disc.GetDiscFlags() & disc_flag::kEmpty) return true;
  if (proposal.mode_value == 0 && disc.GetDiscStatus() == DiscStatus::SessionOpen) return true;

  const std::vector<TRACKMODE> none;
  const auto& tracks = proposal.sessions.empty() ? none : proposal.sessions.front().track_modes;
  if (disc.IsAudioThenDataLayout()) {
    if (proposal.sessions.empty()) return false;
    const bool is_one_mode2_track =
        tracks.size() == 1 && GetTrackModeDataKind(tracks[0]) == TrackDataKind::Mode2;
    return is_one_mode2_track || AskToGoOn(ApiText::AppendToCdExtra);
  }
  if (disc.IsAudioOnlyLayout() && !tracks.empty()) {
    return GetTrackModeDataKind(tracks[0]) != TrackDataKind::Audio ||
           AskToGoOn(ApiText::AppendAudioToAudio);
  }
  return AskToGoOn(disc.IsDataThenAudioLayout() ? ApiText::AppendToMixedMode
                                                : ApiText::AppendToData);
}

// Some recorders try the disc before they write, given the size of the track.
bool TestsItsSpeed(CDRDriver& driver, int32_t speed) {
  return driver.GetProperty(DriveProperty::SpeedTest) != 0 &&
         driver.GetProperty(DriveProperty::SpeedTestWanted) != 0 &&
         !HasDiscFlag(driver, disc_flag::kRewritable) &&
         driver.SetProperty(DriveProperty::RunSpeedTest, 1) == DriveError::Ok &&
         driver.SetProperty(DriveProperty::SelectedWriteSpeed, speed) == DriveError::Ok;
}

// What a driver says about a disc that it cannot read is no failure of the burn.
std::unique_ptr<CTrackInfo> ReadDiscInfoQuietly(CDRDriver& driver) {
  const ScopedErrorRollback quiet;
  return driver.GetDiscInfo(/*reread=*/false);
}

const char16_t* YesOrNo(bool value) { return value ? u"Yes" : u"No"; }

}  // namespace

void BurnJob::RunChecksBeforeWriting() {
  CheckSimulation();
  ChooseImageTarget();
  if (HasAny(media_, DISC_MEDIA_TYPE::CD)) {
    if (!stamp_) CheckWriteProposals();
    TakeRecorderSpeedOffers();
  }
  if (!image_style_) AgreeOnSpeed();
  StartTransfer();
  Require(!progress_.IsAborted());
  CacheSources();
  Require(!progress_.IsAborted());
  if (settings_.speed_test) TestSourceSpeed();
}

void BurnJob::CheckSimulation() {
  if (!settings_.simulate || AllRecordersHave(*recorders_, DriveProperty::CanSimulate)) return;
  if (settings_.write) {
    settings_.simulate = false;
    return LogShown(LoadText(ApiText::SimulationDropped), 3979);
  }
  LogShown(LoadText(ApiText::CannotSimulate), 4003);
  progress_.SetPhase(BurnPhase::Cancelled);
  LogDetail(u"Process not possible as simulation not possible on media", 4006);
  FailBurn();
}

void BurnJob::ChooseImageTarget() {
  for (size_t i = 0; i < recorders_->size(); ++i) {
    CDRDriver& driver = (*recorders_)[i].driver();
    if (WritesIntoFile(driver, settings_)) {
      Require(!image_);
      compilation_.CanAppend();
      image_.emplace(*context_, i).ChooseImageFileName();
    } else if (requested_.recorder_source == RecorderSource::ImageRecorder) {
      const std::u16string name = GetAttachedFileName(driver);
      if (name.empty()) LogDetail(u"Pfile is NULL or no name for Image", 4154);
      Require(!name.empty() && CheckFreeSpaceForImage(name, *context_, /*with_message=*/true));
    }
  }
}

void BurnJob::CheckWriteProposals() {
  const std::optional<CWriteProposal> proposal = compilation_.GetWriteProposal();
  if (!proposal || compilation_.IsIncrementalWrite()) return;
  for (const auto& recorder : *recorders_) {
    if (recorder->IsImageRecorder()) continue;
    const std::unique_ptr<CTrackInfo> disc = ReadDiscInfoQuietly(recorder->driver());
    if (!disc || CheckWriteProposal(*proposal, *disc)) continue;
    progress_.SetPhase(BurnPhase::Cancelled);
    FailBurn();
  }
}

void BurnJob::TakeRecorderSpeedOffers() {
  for (CDRDriver* driver : selection_.recorders) {
    if (!TestsItsSpeed(*driver, selection_.speed)) continue;
    const auto blocks = static_cast<int32_t>(transfer_->GetWriteSizes(0).blocks);
    if (driver->SetProperty(DriveProperty::ReserveTrack, blocks) != DriveError::Ok) continue;
    const int32_t offer = driver->GetProperty(DriveProperty::ActualWriteSpeed);
    if (offer >= kSlowestSpeed) selection_.speed = std::min(selection_.speed, offer);
  }
}

void BurnJob::AgreeOnSpeed() {
  CRecorderStatus* first = FindFirstRealRecorder(*recorders_);
  if (recorders_->size() == 1 && IsFastestSpeed(settings_.write_speed)) {
    selection_.recorders[0]->QueryProperty(DriveProperty::BestWriteSpeed, &selection_.speed);
  } else if (first) {
    if (const int32_t common = GetCommonWriteSpeed(*recorders_, settings_.write_speed)) {
      LowerSpeedTo(common, *first);
    } else if (recorders_->size() > 1) {
      LogShown(LoadText(ApiText::NoCommonSpeed), 4315, ErrorIcon::Hand, first->name);
      FailBurn();
    }
  }
  ReportSpeed();
}

// The user is told only when a plain multiple of 1x was asked for.
void BurnJob::LowerSpeedTo(int32_t speed, CRecorderStatus& recorder) {
  selection_.speed = speed;
  CDRDriver& driver = recorder.driver();
  const int32_t wanted = settings_.write_speed;
  const int32_t base = driver.GetProperty(DriveProperty::BaseSpeed);
  const int32_t single = base / 1024;
  if (IsFastestSpeed(wanted) || speed >= wanted || single <= 0 || wanted % single != 0) return;

  const std::u16string possible = FormatWriteSpeed(&driver, speed, base);
  const std::u16string asked = FormatWriteSpeed(&driver, wanted, base);
  LogShown(LoadText(ApiText::SpeedLowered, possible, asked), 4297, ErrorIcon::Exclamation,
           recorder.name);
  LogDetail(FormatStringW(u"Can only write at %s instead of %s to current disc.", possible, asked),
            4301);
}

void BurnJob::StartTransfer() {
  Require(transfer_->Start());
  if (recorders_->LockTrays() == 0) return;
  progress_.SetPhase(BurnPhase::DriveInUse);
  FailBurn();
}

void BurnJob::CacheSources() {
  LogDetail(FormatStringW(u"Caching options: cache CDRom or Network-%s, small files-%s (<%dKB)\n",
                          YesOrNo(settings_.cache_sources), YesOrNo(settings_.cache_small_files),
                          settings_.small_file_limit >> 10),
            4517);
  if (!(settings_.cache_sources || settings_.cache_small_files) || selection_.IsImageOnly()) return;

  const std::u16string folder = GetVorxAPI().GetTempDirectory();
  const uint64_t limit = GetCacheLimit(folder, GetVorxAPI().settings().cache.max_cache_size);
  if (limit > 0) cache_file_ = CreateCacheFile(folder);
  if (!cache_file_) return;
  selection_.cache_file = cache_file_.get();
  selection_.cache_limit = limit;

  progress_.SetPhase(BurnPhase::CacheStarted);
  const bool cached = transfer_->Run(TransferPass::Cache);
  cached ? LogDetail(u"Cache writing successful.", 4639)
         : LogDetail(u"Cache writing failed.\n", 4641);
  Require(ReportOutcome(cached,
                        {BurnPhase::CacheDone, BurnPhase::CacheFailed, BurnPhase::CacheAborted}));
}

void BurnJob::TestSourceSpeed() {
  using enum BurnPhase;
  progress_.SetPhase(SpeedTestStarted);
  const bool tested = transfer_->Run(TransferPass::SpeedTest);
  const int32_t source_speed = 2 * transfer_->GetSourceRate();
  progress_.SetSpeed(source_speed, 0);
  Require(ReportOutcome(tested, {SpeedTestDone, SpeedTestFailed, SpeedTestAborted}));

  CRecorderStatus* first = FindFirstRealRecorder(*recorders_);
  const bool is_slow = first && source_speed < selection_.speed;
  if (const int32_t common = is_slow ? GetCommonWriteSpeed(*recorders_, source_speed) : 0) {
    CDRDriver& driver = *selection_.recorders[0];
    if (common < selection_.speed) {
      LogShown(LoadText(ApiText::SourceTooSlow, SpeedToSpeedFactor(common, driver),
                        SpeedToSpeedFactor(selection_.speed, driver)),
               4713, ErrorIcon::Exclamation, first->name);
    }
    selection_.speed = common;
  }
  ReportSpeed();
}

void BurnJob::ReportSpeed() {
  const auto& drivers = selection_.recorders;
  progress_.SetSpeed(selection_.speed,
                     drivers.empty() ? 0 : drivers[0]->GetProperty(DriveProperty::BaseSpeed));
}

}  // namespace vorx
