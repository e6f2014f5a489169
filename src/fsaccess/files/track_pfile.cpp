/*
 * Serves reads of any position and length from a drive that delivers only whole blocks. Read
 * selects the drive's mode for the length of the call and splits the request: parts of blocks go
 * through a work block, runs of whole blocks straight into the caller's buffer. A run that fails
 * or comes near the end is read block by block, where an error can be ignored and the block filled
 * in. Such failures gather in failed_range_ until whole blocks can be read again, and are then
 * reported as one range.
 */
#include "fsaccess/files/track_pfile.h"

#include <algorithm>
#include <array>

#include "core/errors/cd_copy_error.h"
#include "formats/cd/sub_channel.h"
#include "fsaccess/files/read_mode.h"
#include "platform/format.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr std::u16string_view kSource = u"TrackPFile";
constexpr size_t kLargestBlockSize = cd::kRawSectorSize + cd::kSubChannelSize;

}  // namespace

CTrackPFile::CTrackPFile(CDRDriver* driver, int32_t first_block, int32_t last_block,
                         uint32_t block_size, const TrackReadOptions& options)
    : CBaseTrackPFile(first_block, last_block, options.record),
      driver_(driver),
      block_size_(block_size),
      ignore_errors_(options.ignore_errors),
      keep_error_list_clean_(options.keep_error_list_clean),
      end_margin_(options.end_margin),
      // A part of a block is read into a work block of the largest size that a drive reads.
      usable_(driver && first_block <= last_block && block_size > 0 &&
              block_size <= kLargestBlockSize) {}

std::unique_ptr<PFile> CTrackPFile::Clone() {
  return std::make_unique<CTrackPFile>(driver_, GetFirstBlock(), GetLastBlock(), block_size_);
}

PFileLocation CTrackPFile::GetDriveLocation() {
  if (!driver_) return {};
  return {PFileLocation::Kind::Device, reinterpret_cast<intptr_t>(driver_)};
}

void CTrackPFile::SetReadOptions(bool ignore_errors) {
  if (!ignore_errors) {
    // Turning it on keeps a choice made before: WithZeros stays, and only No becomes
    // WithSyncPattern.
    ignore_errors_ = IgnoreReadErrors::No;
  } else if (ignore_errors_ == IgnoreReadErrors::No) {
    ignore_errors_ = IgnoreReadErrors::WithSyncPattern;
  }
}

FileError CTrackPFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  ScopedErrorRollback entries;
  if (!keep_error_list_clean_) entries.Keep();
  *read = 0;
  if (count == 0) return kFileOk;
  if (!usable_) return kUnusable;
  const ScopedReadMode mode(*driver_, block_size_, TrackDataKind::Mode2);
  // Nothing sets this back to true, so one failed selection makes the file unusable for good.
  usable_ = mode.error() == DriveError::Ok;
  if (!usable_) return kUnusable;

  const std::span out(static_cast<uint8_t*>(buffer), count);
  // The inner minimum keeps the subtraction from wrapping when the position is beyond the end.
  // With a size of 4096, a read of 2000 bytes at 3000 has 1096 available.
  const size_t available = std::min<uint64_t>(count, size() - std::min(size(), position_));
  std::span rest = out.first(available);
  DriveError error = DriveError::Ok;
  while (!rest.empty() && error == DriveError::Ok) {
    // With blocks of 2048 bytes, 5000 bytes from position 1000 are read as 1048, one whole block,
    // and 1904.
    const bool whole = position_ % block_size_ == 0 && rest.size() >= block_size_;
    error = whole ? ReadWholeBlocks(rest) : ReadPartOfBlock(rest);
  }
  *read = available - rest.size();
  // After an error this also clears what the failed read may have left in the buffer.
  std::ranges::fill(out.subspan(*read), 0);
  return static_cast<FileError>(error);
}

DriveError CTrackPFile::ReadPartOfBlock(std::span<uint8_t>& rest) {
  std::array<uint8_t, kLargestBlockSize> block;
  const DriveError error = driver_->ReadSectors(block.data(), current_block() - address_offset_, 1);
  if (error != DriveError::Ok) {
    if (!Ignores(error, current_block())) {
      driver_->ReportError(kSource, 186, error);
      return error;
    }
    // An ignored error gives plain zeros here, even with WithSyncPattern.
    block.fill(0);
  }
  const size_t offset = position_ % block_size_;
  const size_t taken = std::min(block_size_ - offset, rest.size());
  std::copy_n(block.begin() + offset, taken, rest.begin());
  Advance(rest, taken);
  return DriveError::Ok;
}

DriveError CTrackPFile::ReadWholeBlocks(std::span<uint8_t>& rest) {
  const uint32_t count = rest.size() / block_size_;
  // With 1000 as the last block and a margin of 10, a run of 20 from block 970 is read at once,
  // and from 971 singly. The sum is made in 64 bits so that it cannot overflow.
  const bool clear_of_end = int64_t{current_block()} + count + end_margin_ <= GetLastBlock();
  if (clear_of_end && driver_->ReadSectors(rest.data(), current_block() - address_offset_, count) ==
                          DriveError::Ok) {
    Advance(rest, size_t{count} * block_size_);
    ReportFailedRange(237);
    return DriveError::Ok;
  }
  // After a failed run this starts again at its first block, since the position has not moved, to
  // find out which blocks are bad.
  while (rest.size() >= block_size_) {
    if (const DriveError error = ReadOneBlock(rest.first(block_size_)); error != DriveError::Ok)
      return error;
    Advance(rest, block_size_);
  }
  return DriveError::Ok;
}

DriveError CTrackPFile::ReadOneBlock(std::span<uint8_t> data) {
  const int32_t block = current_block();
  const int32_t address = block - address_offset_;
  const DriveError error = driver_->ReadSectors(data.data(), address, 1);
  if (error == DriveError::Ok) {
    ReportFailedRange(299);
    return error;
  }

  // Keeps the first address and moves the end: failures at 100, 101 and 102 leave 100 to 102.
  failed_range_ = {failed_range_ ? failed_range_->first : address, address};
  if (int64_t{block} + end_margin_ < GetLastBlock())
    ERRAdd(CCDCopyError(kSource, 266, CopyErrorCode::UnrecoverableReadError, block));
  if (!Ignores(error, block)) {
    driver_->ReportError(kSource, 277, error);
    return error;
  }
  AddTextError(FormatStringW(u"Read error %d at address %d. Error is ignored.", error, block),
               kSource, 284);
  std::ranges::fill(data, 0);
  // A block smaller than a raw sector has no place for the sync pattern and stays zero.
  if (data.size() >= cd::kRawSectorSize && ignore_errors_ == IgnoreReadErrors::WithSyncPattern)
    std::ranges::copy(cd::kSync, data.begin());
  return DriveError::Ok;
}

bool CTrackPFile::Ignores(DriveError error, int32_t block) {
  // The callback gets the block as the file counts it, without the address offset taken off.
  IReadErrorCallback* callback = GetTrackRecord().callback;
  return callback ? callback->OnReadError(error, block) : ignore_errors_ != IgnoreReadErrors::No;
}

void CTrackPFile::ReportFailedRange(int32_t line) {
  if (!failed_range_) return;
  AddTextError(
      FormatStringW(u"Read error from LBA %d to %d\n", failed_range_->first, failed_range_->second),
      kSource, line);
  failed_range_.reset();
}

void CTrackPFile::Advance(std::span<uint8_t>& rest, size_t bytes) {
  rest = rest.subspan(bytes);
  position_ += bytes;
}

int32_t CTrackPFile::current_block() const {
  return static_cast<int32_t>(GetFirstBlock() + position_ / block_size_);
}

}  // namespace vorx
