// The content of one piece of a sector-by-sector backup, made on demand from the source disk: the
// piece's header, then its blocks (every block of its range), or the runs of its used blocks.
#pragma once

#include <memory>
#include <vector>

#include "formats/backup/used_sector_stream.h"
#include "foundation/files/pfile.h"
#include "vorx/block_access_extensions.h"

namespace vorx {

using backup::kRunRecordSize;

// The most that a piece reads of its source at one go, unless told otherwise: a caller's disk
// need take no more.
inline constexpr uint32_t kLargestSourceRead = 16384;  // bytes

// What a piece's Read() answers when a block of its source cannot be read whole. Callers test
// only for a failure.
inline constexpr FileError kPieceSourceFailed = 1;

// Every block from `first` up to, not including, `end`. Read-only; Seek() from the end adds the
// offset to the size. The source stays the caller's, and must outlive the file.
class CBackupPieceFile : public PFile {
 public:
  // `size` 0 stands for the header and the blocks. No read of the source asks for more than
  // `largest_read` bytes, or one block.
  CBackupPieceFile(IVorxFileSystemBlockAccess* source, std::vector<uint8_t> header, uint64_t first,
                   uint64_t end, uint64_t size, uint32_t largest_read = kLargestSourceRead);

  std::unique_ptr<PFile> Clone() override;
  FileError Write(const void*, uint32_t, uint32_t*) override { return kFileFailed; }
  // A source that fails answers kPieceSourceFailed and leaves what was read before it counted.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override;
  FileError GetPosition(uint64_t* position) override;
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  FileError Close() override;
  const char16_t* GetFileName() override { return u"SectorBySectorBackupFile"; }
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

  // False for an empty range.
  bool GetRange(uint64_t* first, uint64_t* end) const;
  // Where the last read that failed stopped: the block that the source would not give whole, or,
  // of runs, the block from which no further run was found.
  uint64_t failed_block() const { return failed_block_; }
  uint64_t header_size() const { return header_.size(); }
  uint32_t block_size() const { return block_size_; }

 protected:
  IVorxFileSystemBlockAccess* source() const { return source_; }
  const std::vector<uint8_t>& header() const { return header_; }
  uint64_t first() const { return first_; }
  uint64_t end() const { return end_; }
  uint32_t largest_read() const { return largest_read_; }
  uint64_t position_ = 0;
  uint64_t size_ = 0;
  uint64_t failed_block_ = 0;

  // Copies the header's bytes at the position; answers the bytes copied.
  uint32_t CopyHeader(uint8_t* buffer, uint32_t count);
  // `count` bytes of the blocks from `block`, the first of which begins `offset` bytes into it.
  // Whole blocks go straight into the buffer. False when the source fails; `done` counts what
  // arrived.
  bool ReadBlocks(uint64_t block, uint32_t offset, uint8_t* buffer, uint32_t count, uint32_t* done);

 private:
  IVorxFileSystemBlockAccess* source_;
  std::vector<uint8_t> header_;
  uint64_t first_;
  uint64_t end_;
  uint32_t block_size_;
  uint32_t largest_read_;
};

// The used blocks of `first` to `last`, both included, as runs (see used_sector_stream.h). The
// source needs a UsedBlockMap that answers the runs that it answered when the piece was sized.
class CUsedBlocksPieceFile final : public CBackupPieceFile {
 public:
  CUsedBlocksPieceFile(IVorxFileSystemBlockAccess* source, std::vector<uint8_t> header,
                       uint64_t first, uint64_t last, uint64_t size,
                       uint32_t largest_read = kLargestSourceRead);

  std::unique_ptr<PFile> Clone() override;
  // A map that runs out of runs before the size is reached fails the read (kFileFailed); a source
  // that fails answers kPieceSourceFailed.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override;
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  FileError Close() override;
  const char16_t* GetFileName() override { return u"UsedSectorBySectorBackupFile"; }

 private:
  struct Run {
    uint64_t first = 0;   // block
    uint64_t length = 0;  // blocks
    uint64_t start = 0;   // the byte of the file at which its record begins
    uint64_t end(uint32_t block_size) const { return start + kRunRecordSize + length * block_size; }
  };

  // Finds the next run with the map, and keeps it. False when the map has no more.
  bool FindNextRun();
  // The run whose record or blocks hold the byte; null when the runs end before it.
  const Run* RunHolding(uint64_t position);
  uint32_t ReadRun(const Run& run, uint8_t* buffer, uint32_t count, bool* failed);

  IVorxBAExtUsedBlockMap* map_;
  // Those found so far, in order, so that seeking back does not ask the map again.
  std::vector<Run> runs_;
  bool found_all_runs_ = false;
};

}  // namespace vorx
