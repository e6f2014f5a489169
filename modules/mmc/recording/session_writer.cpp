#include "modules/mmc/recording/session_writer.h"

#include "formats/cd/address.h"
#include "formats/cd/sub_channel_numbers.h"
#include "modules/mmc/medium/speeds.h"
#include "modules/mmc/recording/closing.h"
#include "modules/mmc/recording/preparing.h"
#include "support/errors/text_error.h"

namespace vorx::mmc {
namespace {

constexpr int32_t kShortestCdTrack = 300;  // four seconds
// In front of a track written track-at-once: as long as the one in front of block 0.
constexpr uint32_t kDrivesPause = cd::kPauseFrames;
constexpr int32_t kGatheredBlocks = 32;  // a multiple of every medium's unit
constexpr uint32_t kLongestTrack = 1 << 29;
constexpr std::u16string_view kNoUsableSession = u"The disc holds no usable session.";
constexpr std::u16string_view kLeftUnfinished =
    u"The disc was left unfinished by a burn that did not end. It can only be erased or closed.";

int32_t RoundUp(int32_t value, int32_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

SessionWriter::SessionWriter(Device& device, SessionPlan plan, const RecordingOptions& options)
    : device_(device),
      plan_(std::move(plan)),
      options_(options),
      next_block_(options.virtual_start) {
  device_.Send(Cdb(Opcode::TestUnitReady), Manner::Wait);
  medium_ = ReadMedium(device_);
  if (IsLeftUnfinished(device_, medium_) || IsLeftOpen(device_, medium_)) {
    AddVisibleError(kLeftUnfinished);
    throw Failure{DriveError::RecorderCondition};
  }
  CheckPlan();
  if (!plan_.simulate && HasAbandonedSession(device_, medium_)) {
    CloseSession(device_, CloseFunction::Session, options_);
    medium_ = ReadMedium(device_);
  }
  at_once_ = ChooseAtOnce();
  if (!at_once_ && !plan_.simulate) EnsureIncremental(device_, medium_);
  EnsureFormatted(device_, medium_, options_);
  ApplyLayerBreak();
  // A drive that will not change its speed still records correctly.
  Attempt([&] { SetSpeeds(device_, medium_.kind, 0, plan_.speed); });
  if (medium_.kind.has_write_parameters() && !plan_.simulate) {
    SetParameters(plan_.tracks.front(), false);
    CalibratePower(device_);
  }
}

void SessionWriter::CheckPlan() const {
  const MediumKind& kind = medium_.kind;
  Require(!plan_.tracks.empty(), DriveError::InvalidParameter);
  Require(kind.recording != Recording::None, DriveError::MediumNotSupported);
  Require(kind.has_write_parameters() || !plan_.simulate, DriveError::ModeNotSupported);
  // Only a CD written at once records these; track-at-once the drive writes each pause itself.
  Require(plan_.cd_text.empty(), DriveError::ModeNotSupported);
  Require(plan_.mcn.empty() || (kind.is_cd() && cd::IsCatalogNumber(plan_.mcn)),
          DriveError::ModeNotSupported);
  for (const TrackPlan& track : plan_.tracks) {
    Require(track.blocks > 0 && track.blocks < kLongestTrack, DriveError::InvalidParameter);
    // Outside CD a block has no mode: only its size matters.
    Require(IsWritableCdMode(track.mode) &&
                (kind.is_cd() || GetTrackModeBlockSize(track.mode) == kBlockSize),
            DriveError::IllegalTrackMode);
    Require(track.index_marks.empty() && !track.pause_from_host &&
                (track.isrc.empty() || (kind.is_cd() && cd::IsIsrc(track.isrc))),
            DriveError::ModeNotSupported);
    const bool audio = GetTrackModeDataKind(track.mode) == TrackDataKind::Audio;
    Require(!audio || track.pause_blocks == kDrivesPause, DriveError::ModeNotSupported);
  }
  if (!medium_.is_overwritable()) FindNextTrackStart(device_, medium_);
}

bool SessionWriter::ChooseAtOnce() const {
  if (medium_.kind.recording != Recording::DvdMinus || !medium_.is_untouched()) return false;
  if (plan_.tracks.size() > 1) return false;
  if (!IsFeatureCurrent(device_, Feature::IncrementalWriting))
    return plan_.close_disc || plan_.simulate;
  return plan_.disc_at_once && plan_.close_disc;  // writing at once always finalizes
}

void SessionWriter::ApplyLayerBreak() {
  if (options_.layer_break <= 0 || medium_.kind.profile != Profile::DvdPlusRDualLayer ||
      !medium_.is_untouched())
    return;
  const int64_t layer0_blocks = options_.layer_break + int64_t{1};
  if (layer0_blocks == ReadLayer0Blocks(device_, medium_)) return;
  // The break can be moved only once, and layer 1 is no longer than layer 0.
  int64_t blocks = 0;
  for (const TrackPlan& track : plan_.tracks) blocks += track.blocks;
  Require(blocks <= 2 * layer0_blocks && layer0_blocks < kLongestTrack,
          DriveError::InvalidParameter);
  SetLayerBoundary(device_, static_cast<int32_t>(layer0_blocks));
}

void SessionWriter::SetParameters(const TrackPlan& track, bool test_write) {
  using Type = WriteParameters::Type;
  const bool cd = medium_.kind.is_cd();
  SetWriteParameters(device_, {.type = cd         ? Type::TrackAtOnce
                                       : at_once_ ? Type::AtOnce
                                                  : Type::Incremental,
                               .mode = cd ? track.mode : TRM_DATA_MODE1,
                               .test_write = test_write,
                               .underrun_protection = options_.underrun_protection,
                               .next_session_allowed = !at_once_ && !plan_.close_disc,
                               .control = track.control,
                               .isrc = track.isrc,
                               .mcn = plan_.mcn});
}

int32_t SessionWriter::BeginTrack(size_t index) {
  Require(!in_track_ && index < plan_.tracks.size(), DriveError::InvalidParameter);
  const TrackPlan& track = plan_.tracks[index];
  writing_ = {.block_size = static_cast<uint32_t>(GetTrackModeBlockSize(track.mode)),
              .streaming = options_.streaming &&
                           (medium_.kind.is_bd() || medium_.kind.profile == Profile::DvdRam)};
  if (medium_.is_overwritable()) {
    track_start_ = StartOverwriting();
  } else {
    if (medium_.kind.has_write_parameters()) SetParameters(track, plan_.simulate);
    const Medium now = ReadMedium(device_);
    Require(now.is_appendable(), DriveError::DiscFull);
    track_start_ = *now.last_track.next_writable;
    // A simulation cannot close an abandoned session, but answers the address of the real burn.
    if (plan_.simulate) simulated_gap_ = FindNextTrackStart(device_, now) - track_start_;
    pending_block_ = track_start_ += simulated_gap_;
    if (at_once_) ReserveBlocks(device_, RoundUp(track.blocks, medium_.kind.unit()));
  }
  next_block_ = track_start_;
  track_end_ = track_start_ + track.blocks;
  in_track_ = true;
  return track_start_;
}

// Only whole units can be written, so what lies in front of the track in its first one is kept.
int32_t SessionWriter::StartOverwriting() {
  Require(next_block_ < ReadDiscCapacity(device_, medium_).usable, DriveError::DiscFull);
  pending_block_ = next_block_ - next_block_ % medium_.kind.unit();
  pending_.resize((next_block_ - pending_block_) * kBlockSize);
  ReadBlocks(device_, pending_block_, pending_);
  return next_block_;
}

void SessionWriter::WritePending(size_t size) {
  WriteBlocks(device_, pending_block_ - simulated_gap_, std::span(pending_).first(size), writing_);
  pending_.erase(pending_.begin(), pending_.begin() + size);
  pending_block_ += size / writing_.block_size;
}

void SessionWriter::Write(const uint8_t* data, int32_t block, uint32_t count) {
  Require(in_track_ && block == next_block_ && count <= static_cast<uint32_t>(track_end_ - block),
          DriveError::InvalidWriteAddress);
  const size_t size = size_t{count} * writing_.block_size;
  const size_t gathered_size = kGatheredBlocks * writing_.block_size;
  next_block_ += count;
  size_t direct = 0;
  if (pending_.empty()) {
    // Whole gatherings go to the drive from the caller's buffer, in the same commands.
    direct = size / gathered_size * gathered_size;
    WriteBlocks(device_, pending_block_ - simulated_gap_, std::span(data, direct), writing_);
    pending_block_ += direct / writing_.block_size;
  }
  pending_.insert(pending_.end(), data + direct, data + size);
  WritePending(pending_.size() / gathered_size * gathered_size);
}

void SessionWriter::EndTrack() {
  Require(in_track_ && next_block_ == track_end_, DriveError::InvalidParameter);
  const int32_t padded_end = medium_.kind.is_cd()
                                 ? std::max(track_end_, track_start_ + kShortestCdTrack)
                                 : RoundUp(track_end_, medium_.kind.unit());
  pending_.resize((padded_end - pending_block_) * size_t{writing_.block_size});
  WritePending(pending_.size());
  next_block_ = padded_end;
  SynchronizeCache(device_);
  in_track_ = false;
  CloseOpenTrack();
}

// Emptying the cache has closed a track that is written at once; the others need telling.
void SessionWriter::CloseOpenTrack() {
  if (plan_.simulate || medium_.is_overwritable()) return;
  const TrackState last = ReadMedium(device_).last_track;
  if (last.is_open() && !last.is_blank()) Close(device_, CloseOperation::Track, last.number);
}

// Systems look for the volume at the start of an overwritable disc. Until this copy is made they
// see the previous session, whole.
void SessionWriter::PublishVirtualSession() {
  constexpr int32_t kDescriptorBlocks = 32;
  if (options_.virtual_start < kDescriptorBlocks) return;  // the copy would overwrite its source
  Bytes descriptors(kDescriptorBlocks * kBlockSize);
  ReadBlocks(device_, options_.virtual_start, descriptors);
  WriteBlocks(device_, 0, descriptors);
  SynchronizeCache(device_);
}

void SessionWriter::Finish() {
  Require(!in_track_, DriveError::InvalidParameter);
  if (plan_.simulate) return SetParameters({}, false);
  if (medium_.is_overwritable() && options_.virtual_start > 0) PublishVirtualSession();
  CloseSession(device_, plan_.close_disc ? CloseFunction::Disc : CloseFunction::Session, options_);
}

void SessionWriter::Abort() {
  const bool flushed = in_track_ && Attempt([&] { SynchronizeCache(device_); });
  // What was recorded of the track is closed, so that the next burn can tell a failed burn's
  // session from one whose burn died while writing. A track written at once is left to the drive.
  if (flushed && !at_once_) Attempt([&] { CloseOpenTrack(); });
  if (plan_.simulate) Attempt([&] { SetParameters({}, false); });
  if (medium_.is_overwritable()) {
    if (options_.virtual_start == 0 && !plan_.simulate && pending_block_ > 0) EraseVolumeStart();
    Attempt([&] { SettleOverwritable(device_); });
  }
}

// A first session on an overwritable disc lies where systems look for the volume, and past the
// failure the disc holds zeros or older data. The blocks in which every file system announces
// itself, and the first anchor of UDF, are erased as far as this session wrote them.
void SessionWriter::EraseVolumeStart() {
  constexpr int32_t kAnnouncingBlocks = 32;
  constexpr int32_t kFirstUdfAnchor = 256;
  const int32_t unit = medium_.kind.unit();
  const bool erased =
      Attempt([&] {
        WriteZeros(device_, 0, RoundUp(std::min(pending_block_, kAnnouncingBlocks), unit));
      }) &&
      (pending_block_ <= kFirstUdfAnchor ||
       Attempt([&] { WriteZeros(device_, kFirstUdfAnchor, unit); })) &&
      Attempt([&] { SynchronizeCache(device_); });
  if (erased) AddVisibleError(kNoUsableSession);
}

}  // namespace vorx::mmc
