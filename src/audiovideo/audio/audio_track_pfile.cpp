/*
 * Turns byte reads at any position into whole-block audio reads from a drive. Read() switches the
 * drive into audio reading on first use, splits the request into pieces and gives each to
 * ReadBlocks(), which tries the piece in one command and, when that fails, goes on to
 * ReadSingly(). Failures meet in NoteFailure(), which remembers the error and asks the track
 * record whether silence may stand in for the block. Position, last error and the reported flag
 * are shared between calls without a lock, so one file serves one thread at a time.
 */
#include "audiovideo/audio/audio_track_pfile.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "audiovideo/audio/audio_item.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"
#include "support/threads/clock.h"

namespace vorx {
namespace {

constexpr std::u16string_view kSource = u"AudioTrackReadPFile";
constexpr uint32_t kLargestRead = 65536;
constexpr int32_t kMostSignificantFirst = 1;
constexpr Milliseconds kBecomingReadyPause{20};

bool IsSuccess(DriveError error) {
  return error == DriveError::Ok || error == DriveError::RecoveredWithCorrection ||
         error == DriveError::RecoveredWithRetries;
}

// What the drive reads behind each block; Plain reads as None.
SubChannelMode DriveModeOf(AudioSubChannel sub_channel) {
  // Apart from Plain, the two enums must agree in their numbers, because the value is simply cast.
  return sub_channel == AudioSubChannel::Plain ? SubChannelMode::None
                                               : static_cast<SubChannelMode>(sub_channel);
}

// 0 for a value that is no mode.
uint32_t BlockSizeOf(AudioSubChannel sub_channel) {
  // Relies on the modes being numbered without gaps from Q to Plain. Q gives 2352 + 16 = 2368
  // bytes a block, RawPW 2352 + 96 = 2448.
  if (sub_channel < AudioSubChannel::Q || sub_channel > AudioSubChannel::Plain) return 0;
  return kCdFrameBytes + GetSubChannelSize(DriveModeOf(sub_channel));
}

// The two bytes of each 16-bit sample of each block's audio; sub-channel bytes stay.
void SwapSampleBytes(uint8_t* blocks, uint32_t count, uint32_t block_size) {
  for (uint32_t block = 0; block < count; ++block) {
    uint8_t* const audio = blocks + size_t{block} * block_size;
    for (int32_t at = 0; at < kCdFrameBytes; at += 2) std::swap(audio[at], audio[at + 1]);
  }
}

}  // namespace

CAudioTrackPFile::CAudioTrackPFile(CDRDriver* drive, int32_t first_block, int32_t last_block,
                                   AudioSubChannel sub_channel, bool quiet,
                                   const TrackRecord& record)
    : CBaseTrackPFile(first_block, last_block, record),
      drive_(drive),
      sub_channel_(sub_channel),
      quiet_(quiet) {
  // Each early return leaves usable_ false, so Read() refuses and GetError() reports a failure.
  if (!drive || last_block < first_block) return;
  int32_t reads_audio = 0;
  if (drive->QueryProperty(DriveProperty::CanReadAudio, &reads_audio) != DriveError::Ok) {
    reads_audio = 0;
  }
  if (reads_audio == 0) return;
  // The defaults differ: a drive that does not say whether it reads audio is refused, one that
  // does not say whether it is accurate is accepted.
  int32_t accurate = 1;
  if (drive->QueryProperty(DriveProperty::AudioReadingIsAccurate, &accurate) != DriveError::Ok) {
    accurate = 1;
  }
  block_size_ = BlockSizeOf(sub_channel);
  usable_ = accurate != 0 && block_size_ != 0;
}

CAudioTrackPFile::~CAudioTrackPFile() { Close(); }

PFileLocation CAudioTrackPFile::GetDriveLocation() {
  if (!drive_) return {};
  return {PFileLocation::Kind::Device, reinterpret_cast<intptr_t>(drive_)};
}

bool CAudioTrackPFile::OpenReading() {
  if (!open_ && drive_) {
    // After a failure open_ stays false, so the next read selects the mode again, and a success
    // then clears open_failed_.
    open_ = drive_->SelectReadMode(TRM_AUDIO_NOPRE) == DriveError::Ok;
    open_failed_ = !open_;
  }
  return open_;
}

FileError CAudioTrackPFile::Close() {
  // Leaves the mode only if this object selected it, which also makes a second Close() harmless.
  if (open_) drive_->LeaveReadMode();
  open_ = false;
  return kFileOk;
}

FileError CAudioTrackPFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!read || (!buffer && count > 0) || !usable_) return kFileFailed;
  *read = 0;
  if (!OpenReading()) return kFileFailed;
  ScopedErrorRollback entries;
  if (!quiet_) entries.Keep();
  auto* const out = static_cast<uint8_t*>(buffer);
  const uint64_t left = size() - std::min(size(), position_);
  // The whole buffer is cleared before count shrinks, so the caller finds zeros past the end while
  // *read counts only the bytes of the track.
  if (count > left) {
    std::memset(out, 0, count);
    count = static_cast<uint32_t>(left);
  }
  while (*read < count) {
    const int32_t block = GetFirstBlock() + static_cast<int32_t>(position_ / block_size_);
    const auto offset = static_cast<uint32_t>(position_ % block_size_);
    const uint32_t wanted = count - *read;
    uint32_t copied = 0;
    DriveError error = DriveError::Ok;
    // A piece that starts or ends inside a block goes through block_; whole blocks go straight to
    // the caller. With 2352-byte blocks, 5000 bytes from position 1000 come as 1352 from the rest
    // of block 0, 2352 as the whole of block 1 and 1296 from the front of block 2.
    if (offset != 0 || wanted < block_size_) {
      block_.resize(block_size_);
      error = ReadBlocks(block_.data(), block, 1);
      copied = std::min(block_size_ - offset, wanted);
      std::memcpy(out + *read, block_.data() + offset, copied);
    } else {
      // Rounds down to whole blocks within the limit of ReadBlocks(): 27 blocks of 2352 bytes, or
      // 26 of 2448.
      const uint32_t blocks = std::min(kLargestRead / block_size_, wanted / block_size_);
      error = ReadBlocks(out + *read, block, blocks);
      copied = blocks * block_size_;
    }
    // The position and *read still stand behind the last complete piece here.
    if (error != DriveError::Ok) {
      drive_->ReportError(kSource, __LINE__, error);
      return static_cast<FileError>(error);
    }
    position_ += copied;
    *read += copied;
  }
  return kFileOk;
}

DriveError CAudioTrackPFile::ReadBlocks(void* buffer, int32_t block, uint32_t count) {
  if (count == 0) return DriveError::Ok;
  if (!buffer || !drive_ || uint64_t{count} * block_size_ > kLargestRead) return DriveError::Failed;
  // The first blocks after one that failed are not tried again.
  if (last_error_ != DriveError::Ok && block - GetFirstBlock() < GetTrackRecord().error_window) {
    return last_error_;
  }
  auto* const out = static_cast<uint8_t*>(buffer);
  const DriveError error = ReadFromDrive(out, block, count);
  if (IsSuccess(error)) return DriveError::Ok;
  // These two errors go back at once: no silence is put in, no block is tried singly and the
  // record is not asked.
  if (error == DriveError::IllegalTrackMode || error == DriveError::CommandAborted) return error;
  if (error == DriveError::BecomingReady) GetClock().SleepFor(kBecomingReadyPause);
  if (count == 1) {
    std::memset(out, 0, block_size_);
    return NoteFailure(error, block) ? DriveError::Ok : error;
  }
  return ReadSingly(out, block, count);
}

DriveError CAudioTrackPFile::ReadFromDrive(uint8_t* buffer, int32_t block, uint32_t count) {
  // Bytes that the drive does not deliver are then zero instead of what the buffer held before.
  std::memset(buffer, 0, size_t{count} * block_size_);
  // In the drive's own order, which only this file corrects.
  const DriveError error = drive_->ReadCd(buffer, block, count, DriveModeOf(sub_channel_));
  if (IsSuccess(error) &&
      drive_->GetProperty(DriveProperty::AudioByteOrder) == kMostSignificantFirst) {
    SwapSampleBytes(buffer, count, block_size_);
  }
  return error;
}

// After a failed read of several blocks: each alone, a failing one silent, as far as the record's
// callback or its continue flag lets the read go on.
DriveError CAudioTrackPFile::ReadSingly(uint8_t* buffer, int32_t block, uint32_t count) {
  for (uint32_t index = 0; index < count; ++index) {
    uint8_t* const at = buffer + size_t{index} * block_size_;
    const int32_t number = block + static_cast<int32_t>(index);
    const DriveError error = ReadFromDrive(at, number, 1);
    if (IsSuccess(error)) continue;
    std::memset(at, 0, block_size_);
    // Stops at the first failure that the record does not accept; Read() then counts none of this
    // piece, not even its good blocks.
    if (!NoteFailure(error, number)) return error;
  }
  return DriveError::Ok;
}

bool CAudioTrackPFile::NoteFailure(DriveError error, int32_t block) {
  if (!reported_) {
    AddTextError(u"Audio - CD-Copy : Read Errors on Source Disc", kSource, __LINE__);
    reported_ = true;
  }
  last_error_ = error;
  const TrackRecord& record = GetTrackRecord();
  // A callback decides alone; the continue flag counts only when there is none.
  return record.callback ? record.callback->OnReadError(error, block) : record.continue_after_error;
}

}  // namespace vorx
