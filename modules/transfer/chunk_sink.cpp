/*
 * Does the work of a pass on the chunks: writes them to a recorder, reads them back and compares
 * them, or copies them to the cache file. A chunk with first_block 0 starts a track, and the
 * recorder sinks do their work between tracks there. RecorderWriter notes the start of each track,
 * from which RecorderVerifier computes the same addresses again. The verifier alternates between
 * two buffers: one is compared on the comparer's thread while the next read fills the other, and
 * Settle() collects the result.
 */
#include "modules/transfer/chunk_sink.h"

#include <algorithm>
#include <utility>

#include "modules/transfer/transfer_error.h"

namespace vorx::transfer {
namespace {

constexpr std::u16string_view kSourceName = u"Transfer";
constexpr uint32_t kDataBlockSize = 2048;

}  // namespace

bool RecorderWriter::Take(const Chunk& chunk) {
  if (chunk.first_block == 0 && !BeginTrack(chunk.track)) return false;
  const Track& track = tracks_[chunk.track];
  // A track that starts at 1000 with 150 lead blocks has its first chunk at block 850. The sum is
  // signed, as a start of 0 gives -150.
  const auto block =
      static_cast<int32_t>(starts_[chunk.track] - int64_t{track.lead_blocks()} + chunk.first_block);
  if (!Check(driver_.WriteSectors(chunk.data.get(), block, chunk.block_count))) return false;
  // The source ends a chunk at the end of its track, so the sum meets the total exactly at the
  // last chunk.
  const bool ends_track = chunk.first_block + chunk.block_count == track.delivered_blocks();
  return !ends_track || Check(driver_.EndTrack());
}

bool RecorderWriter::Complete() { return EndSession(); }

void RecorderWriter::GiveUp() {
  if (std::exchange(first_track_of_open_session_, std::nullopt)) driver_.AbortSession();
  SetStage(RecorderStage::Idle);
}

bool RecorderWriter::BeginTrack(size_t track) {
  // A change of session number ends the session before; the last one is ended by Complete().
  if (track > 0 && tracks_[track].session != tracks_[track - 1].session && !EndSession()) {
    return false;
  }
  if (!first_track_of_open_session_ && !BeginSession(track)) return false;

  int32_t start = 0;
  // The driver counts tracks from 0 within the session: if that began with track 3, track 5 is
  // passed as 2.
  if (!Check(driver_.BeginTrack(track - *first_track_of_open_session_, start))) return false;
  // A file system holds absolute addresses: anywhere else it would be unreadable.
  const bool is_data = GetTrackModeDataKind(tracks_[track].plan.mode) != TrackDataKind::Audio;
  if (track == 0 && is_data && start != session_start_) {
    return Fail(Failure::WrongStartBlock, start, session_start_);
  }
  // Tracks begin in order, so the entry's index is the track's; Take() relies on it.
  starts_.push_back(start);
  SetStage(RecorderStage::Track);
  return true;
}

bool RecorderWriter::BeginSession(size_t first_track) {
  SessionPlan plan = options_;
  size_t end = first_track;
  for (; end < tracks_.size() && tracks_[end].session == tracks_[first_track].session; ++end) {
    plan.tracks.push_back(tracks_[end].plan);
  }
  // Only the plan that reaches the last track may close the disc, or later sessions could not
  // follow.
  plan.close_disc = options_.close_disc && end == tracks_.size();
  // A CD is written at once as its first session only; the texts and the catalogue number go
  // into that session's lead-in.
  if (first_track > 0 && plan.cd_writing != CdWriting::TrackAtOnce) {
    plan.cd_writing = CdWriting::TrackAtOnce;
    plan.cd_text.clear();
    plan.mcn.clear();
  }
  SetStage(RecorderStage::LeadIn);
  // Set before the driver is asked, so that GiveUp() also aborts a session whose start failed.
  first_track_of_open_session_ = first_track;
  return Check(driver_.BeginSession(plan));
}

bool RecorderWriter::EndSession() {
  SetStage(RecorderStage::LeadOut);
  if (!Check(driver_.EndSession())) return false;
  first_track_of_open_session_.reset();
  SetStage(RecorderStage::Idle);
  return true;
}

// The default argument is evaluated at the call, so the error entry names the caller's line.
bool RecorderWriter::Check(DriveError error, std::source_location where) {
  if (error != DriveError::Ok) driver_.ReportError(kSourceName, where.line(), error);
  return error == DriveError::Ok;
}

bool RecorderVerifier::Take(const Chunk& chunk) {
  const Track& track = tracks_[chunk.track];
  // The drive changes its read mode only once the track before has been found alike.
  if (chunk.first_block == 0 && !(Settle() && SelectReadMode(track))) return false;
  const int64_t first =
      starts_[chunk.track] - int64_t{track.lead_blocks()} + int64_t{chunk.first_block};
  // The first track's pause lies before block 0, where a disc cannot be read.
  const auto unreadable = static_cast<uint32_t>(std::clamp<int64_t>(-first, 0, chunk.block_count));
  // Even a skipped chunk must settle the comparison before it, whose chunk may be refilled once
  // the next one is asked for.
  if (unreadable == chunk.block_count) return Settle();
  const DriveError error =
      ReadAtOnce(track, static_cast<int32_t>(first + unreadable), chunk.block_count - unreadable);
  // A difference in the chunk before comes first, and makes this read's failure nobody's concern.
  if (!Settle() || (error != DriveError::Ok && !ReadBlockByBlock(track))) return false;

  const ReadBack& read_back = read_backs_[filling_];
  const uint8_t* written = chunk.data.get() + size_t{unreadable} * track.block_size;
  if (!comparer_.Start(read_back.bytes.get(), written, read_back.size)) return false;
  comparing_ = true;
  // From here on the buffer under comparison is 1 - filling_, which Settle() uses to name the
  // block.
  filling_ = 1 - filling_;
  return true;
}

bool RecorderVerifier::Complete() {
  const bool alike = Settle();
  LeaveReadMode();
  return alike;
}

void RecorderVerifier::GiveUp() {
  // The result is dropped but the wait is needed: the comparer's thread still reads the kept
  // chunk, which goes back to the ring after this.
  comparer_.Wait();
  comparing_ = false;
  LeaveReadMode();
}

bool RecorderVerifier::SelectReadMode(const Track& track) {
  LeaveReadMode();
  if (track.block_size == kDataBlockSize) return true;
  const DriveError error = driver_.SelectReadMode(track.plan.mode);
  // Set only on success, so each mode selected is left exactly once.
  mode_selected_ = error == DriveError::Ok;
  if (!mode_selected_) driver_.ReportError(kSourceName, __LINE__, error);
  return mode_selected_;
}

void RecorderVerifier::LeaveReadMode() {
  if (std::exchange(mode_selected_, false)) driver_.LeaveReadMode();
}

DriveError RecorderVerifier::ReadAtOnce(const Track& track, int32_t first_block, uint32_t count) {
  ReadBack& read_back = read_backs_[filling_];
  // Noted before the read, since ReadBlockByBlock() works from these fields when it fails.
  read_back.size = count * track.block_size;
  read_back.first_block = first_block;
  read_back.block_size = track.block_size;
  if (read_back.capacity < read_back.size) {
    read_back.bytes = AllocateBlockMemory(read_back.size);
    read_back.capacity = read_back.size;
  }
  return Read(track, read_back.bytes.get(), first_block, count);
}

// Which also finds the block to blame.
bool RecorderVerifier::ReadBlockByBlock(const Track& track) {
  needed_retries_ = true;
  ReadBack& read_back = read_backs_[filling_];
  for (uint32_t i = 0; i < read_back.size / track.block_size; ++i) {
    const auto block = static_cast<int32_t>(read_back.first_block + i);
    const DriveError error = Read(track, &read_back.bytes[i * track.block_size], block, 1);
    // When all blocks can be read singly, the buffer is complete and the comparison goes on as
    // after one whole read; only needed_retries_ tells of it.
    if (error == DriveError::Ok) continue;
    driver_.ReportError(kSourceName, __LINE__, error);
    return Fail(Failure::BlockUnreadable, block);
  }
  return true;
}

bool RecorderVerifier::Settle() {
  if (!std::exchange(comparing_, false)) return true;
  const std::optional<size_t> difference = comparer_.Wait();
  if (!difference) return true;
  // With first block 100 and blocks of 2048 bytes, a difference at byte 5000 lies in block 102.
  const ReadBack& compared = read_backs_[1 - filling_];
  return Fail(Failure::BlockDiffers,
              compared.first_block + static_cast<int32_t>(*difference / compared.block_size));
}

// Audio has no error detection of its own, so its samples are compared as they are, in the order
// in which they were written whatever the drive's own byte order.
DriveError RecorderVerifier::Read(const Track& track, uint8_t* buffer, int32_t block,
                                  uint32_t count) {
  const bool is_audio = GetTrackModeDataKind(track.plan.mode) == TrackDataKind::Audio;
  return is_audio ? driver_.ReadSectorsAlt(buffer, block, count)
                  : driver_.ReadSectors(buffer, block, count);
}

bool CacheWriter::Take(const Chunk& chunk) {
  const bool is_first = chunk.track == 0 && chunk.first_block == 0;
  uint32_t written = 0;
  // Only the first chunk seeks; the others follow on from the write before. A short write counts
  // as a failure.
  const bool ok = (!is_first || file_.Seek(SeekOrigin::Start, 0) == kFileOk) &&
                  file_.Write(chunk.data.get(), chunk.size, &written) == kFileOk &&
                  written == chunk.size;
  return ok || Fail(Failure::CacheFileFailed);
}

// Moving away writes what the file still buffers.
bool CacheWriter::Complete() {
  return file_.Seek(SeekOrigin::Start, 0) == kFileOk || Fail(Failure::CacheFileFailed);
}

}  // namespace vorx::transfer
