/*
 * Serves a backup piece as a read-only file whose bytes are made on demand: header bytes from
 * memory, block bytes from the source disk. Both kinds of piece share the position, the size and
 * ReadBlocks(), which moves the position on as data arrives. The used-blocks kind lays its runs
 * out one after another behind the header, each a record and then its blocks, and closes with an
 * end record; it asks the map for runs only as far as a read needs them. A read that fails keeps
 * the count of what arrived before it.
 */
#include "imagecopy/backup/piece_file.h"

#include <algorithm>
#include <cstring>

#include "contracts/file_system/extension_collector.h"

namespace vorx {
namespace {

constexpr uint32_t kDefaultBlockSize = 512;

// Never answers 0, because the reads divide by the result: a null source, one without tracks, or a
// first track of size 0 gives 512.
uint32_t BlockSizeOf(IVorxFileSystemBlockAccess* source) {
  const VorxFSBlockTrackInfo* track =
      source && source->GetTrackCount() > 0 ? source->GetTrackInfo(0) : nullptr;
  return track && track->block_size > 0 ? track->block_size : kDefaultBlockSize;
}

// The new position, or nothing for an origin that is none of them.
std::optional<uint64_t> SeekTarget(SeekOrigin origin, int64_t offset, uint64_t position,
                                   uint64_t size) {
  // No bounds are kept. A negative offset wraps in unsigned arithmetic and so subtracts: size 1000
  // with offset -100 from the end gives 900. A target past the end is accepted, and a read there
  // delivers 0 bytes without failing.
  switch (origin) {
    case SeekOrigin::None: return position;
    case SeekOrigin::Start: return static_cast<uint64_t>(offset);
    case SeekOrigin::End: return size + static_cast<uint64_t>(offset);
    case SeekOrigin::Current: return position + static_cast<uint64_t>(offset);
  }
  return std::nullopt;
}

// A read leaves the buffer zero behind what it delivered, whichever way it ends. Only that part is
// cleared: the rest is overwritten anyway, and clearing all of it doubled what a read moved.
class ZeroBehind {
 public:
  ZeroBehind(uint8_t* buffer, uint32_t count, uint32_t& read)
      : buffer_(buffer), count_(count), read_(read) {
    // Set at once, so that a read which ends before it has counted anything gets its whole buffer
    // cleared.
    read_ = 0;
  }
  ZeroBehind(const ZeroBehind&) = delete;
  ~ZeroBehind() {
    if (read_ < count_) std::memset(buffer_ + read_, 0, count_ - read_);
  }

 private:
  uint8_t* buffer_;
  uint32_t count_;
  uint32_t& read_;
};

}  // namespace

// ---- Every block

CBackupPieceFile::CBackupPieceFile(IVorxFileSystemBlockAccess* source, std::vector<uint8_t> header,
                                   uint64_t first, uint64_t end, uint64_t size,
                                   uint32_t largest_read)
    : source_(source),
      header_(std::move(header)),
      first_(first),
      end_(end),
      block_size_(BlockSizeOf(source)),
      largest_read_(largest_read) {
  // With a header of 100 bytes, blocks 10 to 14 (end not included) and 512 bytes a block, size 0
  // becomes 4 * 512 + 100 = 2148. The test of end < first keeps the subtraction from wrapping.
  size_ = size != 0 || end < first ? size : (end - first) * block_size_ + header_.size();
}

std::unique_ptr<PFile> CBackupPieceFile::Clone() {
  // The clone gets the size already worked out and shares the source, but starts at position 0.
  return std::make_unique<CBackupPieceFile>(source_, header_, first_, end_, size_, largest_read_);
}

FileError CBackupPieceFile::GetError() {
  // Judges only what the constructor was given; a read that failed does not show here.
  return source_ && !header_.empty() && first_ < end_ && size_ > 0 ? kFileOk : kFileFailed;
}

FileError CBackupPieceFile::GetPosition(uint64_t* position) {
  if (!position) return kFileFailed;
  *position = position_;
  return kFileOk;
}

FileError CBackupPieceFile::Seek(SeekOrigin origin, int64_t offset) {
  const std::optional<uint64_t> target = SeekTarget(origin, offset, position_, size_);
  if (!target) return kFileFailed;
  position_ = *target;
  return kFileOk;
}

FileError CBackupPieceFile::Close() {
  // Only rewinds: nothing is released, and the piece can be read again afterwards.
  position_ = 0;
  return kFileOk;
}

FileError CBackupPieceFile::GetSize(uint64_t* size) {
  if (!size) return kFileFailed;
  *size = size_;
  return kFileOk;
}

bool CBackupPieceFile::GetRange(uint64_t* first, uint64_t* end) const {
  *first = first_;
  *end = end_;
  return first_ < end_;
}

uint32_t CBackupPieceFile::CopyHeader(uint8_t* buffer, uint32_t count) {
  // Behind the header there is nothing to copy, and the 0 sends the caller on to the blocks.
  if (position_ >= header_.size()) return 0;
  const auto copied = static_cast<uint32_t>(std::min<uint64_t>(count, header_.size() - position_));
  std::memcpy(buffer, header_.data() + position_, copied);
  position_ += copied;
  return copied;
}

bool CBackupPieceFile::ReadBlocks(uint64_t block, uint32_t offset, uint8_t* buffer, uint32_t count,
                                  uint32_t* done) {
  // At least one block, even if a block is larger than the limit: 16384 / 512 allows 32 blocks a
  // request, 16384 / 32768 is raised from 0 to 1.
  const uint64_t most_blocks = std::max<uint32_t>(largest_read_ / block_size_, 1);
  std::vector<uint8_t> one_block;
  *done = 0;
  while (*done < count) {
    const uint32_t wanted = count - *done;
    uint64_t read = 0;
    // The source gives whole blocks only, so a part of one goes through a buffer of its own. For
    // 1500 bytes from offset 100 with blocks of 512, this takes 412 bytes, the direct read below
    // takes two blocks, and the last 64 bytes come through here again.
    if (offset != 0 || wanted < block_size_) {
      one_block.resize(block_size_);
      if (source_->ReadDirect(one_block.data(), block, 1, &read) != FSResult::Ok || read != 1) {
        failed_block_ = block;
        return false;
      }
      const uint32_t copied = std::min(wanted, block_size_ - offset);
      std::memcpy(buffer + *done, one_block.data() + offset, copied);
      *done += copied;
      position_ += copied;
      offset = 0;
      ++block;
      continue;
    }
    const uint64_t blocks = std::min<uint64_t>(wanted / block_size_, most_blocks);
    const FSResult result = source_->ReadDirect(buffer + *done, block, blocks, &read);
    // Capped at what was asked for, so that a larger answer from the source cannot push the count
    // past the buffer. Blocks that arrived count even if the request failed.
    const auto arrived = static_cast<uint32_t>(std::min(read, blocks) * block_size_);
    *done += arrived;
    position_ += arrived;
    if (result != FSResult::Ok || read != blocks) {
      failed_block_ = block;
      return false;
    }
    block += blocks;
  }
  return true;
}

FileError CBackupPieceFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!buffer || !read || !source_ || header_.empty()) return kFileFailed;
  auto* bytes = static_cast<uint8_t*>(buffer);
  // Made before `count` is cut down, so that the part of the caller's buffer beyond the end of the
  // file is zeroed too.
  const ZeroBehind zero_behind(bytes, count, *read);
  // The inner minimum keeps the subtraction from wrapping when the position lies past the end;
  // `count` is then 0.
  count = static_cast<uint32_t>(std::min<uint64_t>(count, size_ - std::min(position_, size_)));
  *read = CopyHeader(bytes, count);
  if (*read == count) return kFileOk;

  // Cannot wrap: the header fell short of `count`, so the position is at its end or beyond. With a
  // header of 100 bytes, position 1224 gives 1124, which is offset 100 in the third block of 512.
  const uint64_t in_blocks = position_ - header_.size();
  uint32_t done = 0;
  const bool was_read =
      ReadBlocks(first_ + in_blocks / block_size_, static_cast<uint32_t>(in_blocks % block_size_),
                 bytes + *read, count - *read, &done);
  *read += done;
  return was_read ? kFileOk : kPieceSourceFailed;
}

// ---- Used blocks

CUsedBlocksPieceFile::CUsedBlocksPieceFile(IVorxFileSystemBlockAccess* source,
                                           std::vector<uint8_t> header, uint64_t first,
                                           uint64_t last, uint64_t size, uint32_t largest_read)
    : CBackupPieceFile(source, std::move(header), first, last, size, largest_read),
      map_(source ? FindExtensionOf<IVorxBAExtUsedBlockMap>(*source) : nullptr) {}

std::unique_ptr<PFile> CUsedBlocksPieceFile::Clone() {
  // The runs found so far are not handed over; the clone asks the map afresh.
  return std::make_unique<CUsedBlocksPieceFile>(source(), header(), first(), end(), size_,
                                                largest_read());
}

FileError CUsedBlocksPieceFile::GetError() {
  // The range holds its last block, so a piece of one block has first == end.
  if (!map_ || !source() || header().empty() || end() < first() || size_ == 0) return kFileFailed;
  return kFileOk;
}

FileError CUsedBlocksPieceFile::Seek(SeekOrigin origin, int64_t offset) {
  return CBackupPieceFile::Seek(origin, offset);
}

FileError CUsedBlocksPieceFile::Close() { return CBackupPieceFile::Close(); }

bool CUsedBlocksPieceFile::FindNextRun() {
  // Once the search has ended it stays ended, and the map is not asked again.
  if (found_all_runs_) return false;
  const Run* last_run = runs_.empty() ? nullptr : &runs_.back();
  // The search goes on behind the last run kept, and the new run's record starts where that run's
  // bytes end. The first run starts right behind the header. So the runs cover the file without
  // gaps, sorted by `start`, as RunHolding() needs.
  uint64_t from = last_run ? last_run->first + last_run->length : first();
  const uint64_t start = last_run ? last_run->end(block_size()) : header().size();
  while (from <= end()) {
    uint64_t run_first = 0, run_last = 0, length = 0;
    if (map_->NextRun(from, end(), &run_first, &run_last, &length) != FSResult::Ok) break;
    if (run_first < from || run_last > end() || length != run_last - run_first + 1 ||
        length > backup::kMostRunBlocks) {
      break;  // not a run of the range: the stream cannot be made
    }
    if (length > 0) {
      runs_.push_back({run_first, length, start});
      return true;
    }
    from = run_last + 1;
  }
  // Reached at the end of the range, but also when the map fails or gives an answer that was
  // refused.
  found_all_runs_ = true;
  return false;
}

const CUsedBlocksPieceFile::Run* CUsedBlocksPieceFile::RunHolding(uint64_t position) {
  // Runs are found one by one until the last one reaches past the position; a seek far ahead
  // therefore finds all those between.
  while (runs_.empty() || runs_.back().end(block_size()) <= position) {
    if (!FindNextRun()) return nullptr;
  }
  // The first run that starts behind the position; the one before it holds the byte. The pointer
  // answered is good only until the next run is added to the vector.
  const auto after = std::ranges::upper_bound(runs_, position, {}, &Run::start);
  return after == runs_.begin() ? nullptr : &*std::prev(after);
}

uint32_t CUsedBlocksPieceFile::ReadRun(const Run& run, uint8_t* buffer, uint32_t count,
                                       bool* failed) {
  const uint64_t offset = position_ - run.start;
  const uint64_t left = run.end(block_size()) - position_;
  // One call stays within one run, and within either its record or its blocks, so the caller has
  // to loop.
  count = static_cast<uint32_t>(std::min<uint64_t>(count, left));
  if (offset < kRunRecordSize) {
    // The record is written anew each time, since a read may begin or end in the middle of it.
    const backup::RunRecordBytes record = backup::WriteRunRecord(
        {.first_block = run.first, .block_count = static_cast<uint16_t>(run.length)});
    const auto copied = static_cast<uint32_t>(std::min<uint64_t>(count, kRunRecordSize - offset));
    std::memcpy(buffer, record.data() + offset, copied);
    position_ += copied;
    return copied;
  }
  const uint64_t in_blocks = offset - kRunRecordSize;
  uint32_t done = 0;
  *failed = !ReadBlocks(run.first + in_blocks / block_size(),
                        static_cast<uint32_t>(in_blocks % block_size()), buffer, count, &done);
  return done;
}

FileError CUsedBlocksPieceFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!buffer || !read || !source() || header().empty() || !map_) return kFileFailed;
  auto* bytes = static_cast<uint8_t*>(buffer);
  const ZeroBehind zero_behind(bytes, count, *read);
  count = static_cast<uint32_t>(std::min<uint64_t>(count, size_ - std::min(position_, size_)));
  *read = CopyHeader(bytes, count);
  // The end record takes the last bytes of the size. With a header of 100 bytes and two runs of 3
  // blocks of 512 in all, it begins at 100 + 2 * kRunRecordSize + 1536.
  const uint64_t end_record = size_ - kRunRecordSize;
  while (*read < count && position_ < end_record) {
    const Run* run = RunHolding(position_);
    // A run that reaches into the end record shows that the map no longer answers as it did when
    // the piece was sized.
    if (!run || run->end(block_size()) > end_record) {
      failed_block_ = runs_.empty() ? first() : runs_.back().first + runs_.back().length;
      return kFileFailed;
    }
    bool failed = false;
    *read += ReadRun(
        *run, bytes + *read,
        static_cast<uint32_t>(std::min<uint64_t>(count - *read, end_record - position_)), &failed);
    if (failed) return kPieceSourceFailed;
  }
  // What is still wanted lies in the end record: the loop stopped at or behind its start, and
  // `count` was cut at the size.
  if (*read < count) {
    const backup::RunRecordBytes record = backup::WriteEndRecord();
    const uint32_t copied = count - *read;
    std::memcpy(bytes + *read, record.data() + (position_ - end_record), copied);
    position_ += copied;
    *read += copied;
  }
  return kFileOk;
}

}  // namespace vorx
