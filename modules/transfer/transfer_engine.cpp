#include <algorithm>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "contracts/drive/detached_progress.h"
#include "modules/transfer/pass.h"
#include "modules/transfer/transfer_error.h"

namespace vorx::transfer {
namespace {

// A file has no underruns to fear, and is written fastest from a buffer that stays in the
// processor's cache.
constexpr uint32_t kImageChunkSize = 256 * 1024;
constexpr size_t kImageSlotCount = 8;
constexpr size_t kFewestSlots = 2;
// Of the buffer, the part that a full one frees before its reader goes on. A drive's buffer stays
// nearly full, for the drive to have its reserve; an image's writer has none to keep, and its
// small buffer refills in halves, which spares the threads a wake-up for every chunk.
constexpr size_t kDriveRefillFraction = 8;
constexpr size_t kImageRefillFraction = 2;
// What a drive's writer has in hand when it starts; the rest of the buffer fills as it writes.
constexpr uint32_t kPrefillBytes = 4 * 1024 * 1024;

constexpr uint32_t kDataBlockSize = 2048;
// Virtual sessions begin at a multiple of the largest writing unit.
constexpr uint32_t kSessionAlignment = 32;

class TransferEngine final : public CAbstractTransfer {
 public:
  explicit TransferEngine(CTransferSettings& settings) : settings_(settings) {}

  bool Connect(CAbstractGenerator& generator, CCompilation& compilation,
               CProgress& progress) override;
  // A drive takes one session at a time.
  bool AllowsMultiSessionDAO() override { return false; }
  // The first session is written at once, leaving the disc open, and the others track by track.
  bool CanWriteMultiSessionDAO() override {
    return AllCan(dao_ability::kAppend | dao_ability::kLeaveOpen);
  }
  bool CanWriteDAO() override { return AllCan(dao_ability::kCueSheet | dao_ability::kRaw); }
  bool Prepare() override { return RefreshTracks(); }

  TRACKMODE GetTrackMode(size_t) override {
    return tracks_.empty() ? TRM_ILLEGAL_MODE : tracks_.front().plan.mode;
  }
  bool UsesAddressMethod2(size_t) override { return IsDiscAtOnce(); }
  bool PrepareRecorder(size_t recorder) override;
  WriteSizes GetWriteSizes(size_t recorder) override;
  void RemoveRecorder(size_t recorder) override;

  bool Start() override;
  bool Run(TransferPass pass) override;
  int32_t GetSourceRate() override { return source_rate_; }
  bool HasVerifyNotice() override { return verify_notice_; }
  void EndProgress() override;

  void Finish() override;
  void Close() override { Finish(); }

 private:
  struct ToldLayerBreak {
    CDRDriver* driver = nullptr;
    int32_t before = 0;
  };
  struct Disc {
    std::optional<TargetDisc> target;
    TrackStarts written;  // empty until a write has succeeded
  };

  bool AllCan(int32_t any_of_dao_abilities) const;
  bool IsDiscAtOnce() const { return ToNumber(settings_.write_mode) > 0; }
  static uint32_t Layer0Blocks(CDRDriver& driver, DISC_MEDIA_TYPE medium);
  void TellLayerBreak(CDRDriver& driver, int32_t last_block_of_layer0);
  bool IsImageOnly() const;
  bool RefreshTracks();
  Disc& DiscIn(size_t recorder) { return discs_[settings_.recorders[recorder]]; }

  bool Cache();
  bool Write(bool simulate);
  SessionPlan PlanFor(CDRDriver& driver, bool simulate) const;
  CdWriting CdWritingFor(CDRDriver& driver) const;
  bool TestSourceSpeed();
  bool Verify();
  template <typename Sink>
  bool RunPass(std::deque<Sink>& sinks, bool prefill);

  CTransferSettings& settings_;
  CAbstractGenerator* generator_ = nullptr;
  CProgress* progress_ = nullptr;
  Tracks tracks_;
  TargetDisc target_;
  std::map<CDRDriver*, Disc> discs_;
  std::vector<ToldLayerBreak> told_layer_breaks_;
  // The passes' buffer, kept from one pass to the next so that its memory is taken only once.
  std::vector<Chunk> slots_;
  bool cached_ = false;
  bool verify_notice_ = false;
  int32_t source_rate_ = 0;
};

bool TransferEngine::Connect(CAbstractGenerator& generator, CCompilation& compilation,
                             CProgress& progress) {
  Finish();
  generator_ = &generator;
  progress_ = &progress;
  if (generator.Init(&progress, compilation, settings_) && generator.Begin() && RefreshTracks()) {
    return true;
  }
  Finish();
  return false;
}

// Only a DVD+R DL is told where its layer 0 ends.
uint32_t TransferEngine::Layer0Blocks(CDRDriver& driver, DISC_MEDIA_TYPE medium) {
  if (!HasAny(medium, DISC_MEDIA_TYPE::DVD_P_R9)) return 0;
  const int32_t last = driver.GetProperty(DriveProperty::LastBlockOfLayer0);
  return last > 0 ? static_cast<uint32_t>(last) + 1 : 0;
}

bool TransferEngine::PrepareRecorder(size_t recorder) {
  if (!generator_) return Fail(Failure::NoTracks);
  CDRDriver& driver = *settings_.recorders[recorder];
  DiscIn(recorder) = {};

  const auto method = IsDiscAtOnce() ? AddressMethod::DiscAtOnce : AddressMethod::TrackAtOnce;
  int32_t start = 0;
  MediumTypes media;
  DriveError error = driver.GetNextWritableAddress(GetTrackMode(recorder), method, start);
  if (error == DriveError::Ok) error = driver.GetMediumTypes(media);
  if (error != DriveError::Ok) {
    driver.ReportError(u"Transfer", __LINE__, error);
    return false;
  }

  const TargetDisc target{static_cast<uint32_t>(std::max(start, 0)), media.in_drive,
                          Layer0Blocks(driver, media.in_drive)};
  if (target != target_) {
    cached_ = false;
    target_ = {};  // after a failure the tracks suit no disc
    if (!generator_->SetTarget(target) || !RefreshTracks()) return false;
    target_ = target;
  }
  // The tracks may need the layers to change at a place of their own.
  if (const std::optional<PacketWriteInfo> info = generator_->GetPacketWriteInfo();
      info && info->layer_break > 0) {
    TellLayerBreak(driver, info->layer_break);
  }
  DiscIn(recorder).target = target;
  return true;
}

WriteSizes TransferEngine::GetWriteSizes(size_t) {
  const uint64_t data_blocks = CountBlocks(tracks_);
  const uint64_t units = (data_blocks + kSessionAlignment - 1) / kSessionAlignment;
  WriteSizes sizes{data_blocks, CountBytes(tracks_),
                   static_cast<uint32_t>(units * kSessionAlignment)};
  for (const Track& track : tracks_) sizes.blocks += track.plan.pause_blocks - track.lead_blocks();
  return sizes;
}

void TransferEngine::RemoveRecorder(size_t) {
  std::erase_if(discs_, [this](const auto& disc) {
    return std::ranges::count(settings_.recorders, disc.first) == 0;
  });
}

bool TransferEngine::Start() {
  if (settings_.recorders.empty()) return Fail(Failure::NoRecorder);
  for (size_t i = 0; i < settings_.recorders.size(); ++i) {
    if (!DiscIn(i).target && !PrepareRecorder(i)) return false;
  }
  // All recorders get the same bytes, and these depend on where they begin.
  for (size_t i = 0; i < settings_.recorders.size(); ++i) {
    if (DiscIn(i).target->session_start != target_.session_start) return Fail(Failure::DiscsDiffer);
  }
  return true;
}

bool TransferEngine::Run(TransferPass pass) {
  if (tracks_.empty()) return Fail(Failure::NoTracks);
  switch (pass) {
    case TransferPass::Cache: return Cache();
    case TransferPass::Write: return Write(/*simulate=*/false);
    case TransferPass::Simulate: return Write(/*simulate=*/true);
    case TransferPass::SpeedTest: return TestSourceSpeed();
    case TransferPass::Verify: return Verify();
  }
  return false;
}

void TransferEngine::EndProgress() {
  if (!progress_) return;
  for (size_t i = 0; i < settings_.recorders.size(); ++i) {
    progress_->SetStage(static_cast<int32_t>(i), RecorderStage::Idle);
  }
}

void TransferEngine::TellLayerBreak(CDRDriver& driver, int32_t last_block_of_layer0) {
  if (std::ranges::find(told_layer_breaks_, &driver, &ToldLayerBreak::driver) ==
      told_layer_breaks_.end()) {
    told_layer_breaks_.push_back({&driver, driver.GetProperty(DriveProperty::LayerBreak)});
  }
  driver.SetProperty(DriveProperty::LayerBreak, last_block_of_layer0);
}

void TransferEngine::Finish() {
  // The break belonged to these tracks; the caller's own setting comes back.
  for (const ToldLayerBreak& told : told_layer_breaks_) {
    told.driver->SetProperty(DriveProperty::LayerBreak, told.before);
  }
  told_layer_breaks_.clear();
  tracks_.clear();
  discs_.clear();
  slots_ = std::vector<Chunk>();
  target_ = {};
  cached_ = false;
  progress_ = nullptr;
  if (CAbstractGenerator* generator = std::exchange(generator_, nullptr)) generator->End();
}

bool TransferEngine::AllCan(int32_t any_of_dao_abilities) const {
  return std::ranges::all_of(settings_.recorders, [=](CDRDriver* driver) {
    return driver->GetProperty(DriveProperty::DaoAbilities) & any_of_dao_abilities;
  });
}

bool TransferEngine::IsImageOnly() const {
  return std::ranges::all_of(settings_.recorders, &CDRDriver::IsImageRecorder);
}

bool TransferEngine::RefreshTracks() {
  if (!generator_) return Fail(Failure::NoTracks);
  Tracks tracks = ListTracks(*generator_).value_or(Tracks());
  cached_ = cached_ && tracks == tracks_;
  tracks_ = std::move(tracks);
  return !tracks_.empty();
}

// Caching is a help, not a need: tracks that do not ask for it or do not fit are read as they are.
bool TransferEngine::Cache() {
  cached_ = false;
  const bool wanted = std::ranges::any_of(tracks_, &CTransferItem::WantsCaching, &Track::item);
  if (!wanted || !settings_.cache_file || CountBytes(tracks_) > settings_.cache_limit) return true;
  std::deque<CacheWriter> sinks;
  sinks.emplace_back(*settings_.cache_file);
  return cached_ = RunPass(sinks, /*prefill=*/false);
}

bool TransferEngine::Write(bool simulate) {
  if (!Start()) return false;
  std::deque<RecorderWriter> writers;
  for (CDRDriver* driver : settings_.recorders) {
    writers.emplace_back(*driver, tracks_, PlanFor(*driver, simulate),
                         static_cast<int32_t>(target_.session_start));
  }
  const bool succeeded = RunPass(writers, /*prefill=*/!IsImageOnly());
  for (size_t i = 0; i < writers.size(); ++i) {
    DiscIn(i).written = succeeded && !simulate ? writers[i].track_starts() : TrackStarts();
  }
  return succeeded;
}

// What a session records besides its tracks' blocks. Only a CD written at once records CD-TEXT; a
// CD with audio is written at once as the drive offers it, with a cue sheet or raw, and so is one
// with tracks that only then keep their blocks: mode 2, whose forms get their codes there, raw
// blocks, and pauses from the tracks' own data.
SessionPlan TransferEngine::PlanFor(CDRDriver& driver, bool simulate) const {
  SessionPlan plan{.disc_at_once = IsDiscAtOnce(),
                   .simulate = simulate,
                   .close_disc = settings_.close_disc,
                   .speed = settings_.speed};
  const auto needs_cd_at_once = [](const Track& track) {
    return track.is_audio() || track.plan.mode != TRM_DATA_MODE1 || track.plan.pause_from_host;
  };
  if (!std::ranges::any_of(tracks_, needs_cd_at_once)) return plan;
  plan.cd_writing = CdWritingFor(driver);
  plan.mcn = generator_->GetCatalogNumber();
  std::vector<uint8_t> cd_text = generator_->GetCdTextPacks();
  if (plan.cd_writing != CdWriting::TrackAtOnce) {
    plan.cd_text = std::move(cd_text);
  } else if (!cd_text.empty()) {
    Note(Notice::CdTextOnlyAtOnce, __LINE__);
  }
  return plan;
}

CdWriting TransferEngine::CdWritingFor(CDRDriver& driver) const {
  if (!IsDiscAtOnce()) return CdWriting::TrackAtOnce;
  const int32_t abilities = driver.GetProperty(DriveProperty::DaoAbilities);
  const bool raw_only = !(abilities & dao_ability::kCueSheet) && (abilities & dao_ability::kRaw);
  return raw_only || settings_.write_mode == WriteMode::UltraRaw96 ? CdWriting::Raw
                                                                   : CdWriting::CueSheet;
}

bool TransferEngine::TestSourceSpeed() {
  std::deque<Discarder> sinks(1);
  const Milliseconds start = GetClock().Now();
  if (!RunPass(sinks, /*prefill=*/false)) return false;
  const auto elapsed = std::max<uint64_t>((GetClock().Now() - start).count(), 1);
  const uint64_t rate = CountBytes(tracks_) / kDataBlockSize * 1000 / elapsed;
  source_rate_ = static_cast<int32_t>(std::min<uint64_t>(rate, kMaxSpeed / 2));
  return true;
}

bool TransferEngine::Verify() {
  verify_notice_ = false;
  std::deque<RecorderVerifier> verifiers;
  for (size_t i = 0; i < settings_.recorders.size(); ++i) {
    if (DiscIn(i).written.empty()) return Fail(Failure::NothingToVerify);
    verifiers.emplace_back(*settings_.recorders[i], tracks_, DiscIn(i).written);
  }
  if (verifiers.empty()) return Fail(Failure::NoRecorder);
  if (!RunPass(verifiers, /*prefill=*/false)) return false;
  verify_notice_ = std::ranges::any_of(verifiers, &RecorderVerifier::needed_retries);
  return true;
}

template <typename Sink>
bool TransferEngine::RunPass(std::deque<Sink>& sinks, bool prefill) {
  std::deque<DetachedProgress> detached;
  for (CDRDriver* driver : settings_.recorders) detached.emplace_back(*driver);
  std::vector<ChunkSink*> pointers;
  for (Sink& sink : sinks) pointers.push_back(&sink);

  const bool to_file = IsImageOnly();
  // A small buffer still holds a few chunks.
  const uint32_t chunk_size =
      to_file ? kImageChunkSize
              : std::max(std::min(settings_.chunk_size,
                                  settings_.buffer_size / static_cast<uint32_t>(kFewestSlots)),
                         1u);
  const size_t slots = to_file ? kImageSlotCount : settings_.buffer_size / chunk_size;
  TrackSource source(tracks_, cached_ ? settings_.cache_file : nullptr, chunk_size);
  const size_t slot_count = std::max(slots, kFewestSlots);
  if (slots_.size() < slot_count) slots_.resize(slot_count);
  const size_t prefill_slots =
      prefill ? std::min<size_t>(slot_count, std::max(kPrefillBytes / chunk_size, 1u)) : 0;
  const size_t refill_slots = slot_count / (to_file ? kImageRefillFraction : kDriveRefillFraction);
  const PassOptions options{prefill_slots, refill_slots, settings_.progress};
  const std::span ring(slots_.data(), slot_count);
  return Pass(source, CountBlocks(tracks_), pointers, ring, *progress_, options).Run();
}

}  // namespace
}  // namespace vorx::transfer

namespace vorx {

std::unique_ptr<CAbstractTransfer> OpenTransfer(CTransferSettings& settings, uint32_t version) {
  if (version != kTransferVersion) return nullptr;
  return std::make_unique<transfer::TransferEngine>(settings);
}

}  // namespace vorx
