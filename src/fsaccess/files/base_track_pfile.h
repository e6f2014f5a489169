#pragma once

#include "contracts/drive/drive_error.h"
#include "foundation/files/pfile.h"

namespace vorx {

class IReadErrorCallback {
 public:
  // True to go on without the block.
  virtual bool OnReadError(DriveError error, int32_t block) = 0;

 protected:
  ~IReadErrorCallback() = default;
};

// How a track's unreadable blocks are dealt with.
struct TrackRecord {
  bool continue_after_error = false;  // audio tracks, when there is no callback
  int32_t error_window = 0;           // audio tracks: the first blocks, which are not tried again
  IReadErrorCallback* callback = nullptr;
};

// A read-only file over the blocks of a disc from a first to a last one, both included.
class CBaseTrackPFile : public PFile {
 public:
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  FileError GetPosition(uint64_t* position) override;
  // From the end, the offset is subtracted. The new position must lie before the end.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

  virtual uint32_t GetBlockSize() const = 0;

  int32_t GetFirstBlock() const { return first_block_; }
  int32_t GetLastBlock() const { return last_block_; }
  void SetFirstBlock(int32_t block) { first_block_ = block; }
  void SetLastBlock(int32_t block) { last_block_ = block; }
  const TrackRecord& GetTrackRecord() const { return record_; }
  void SetTrackRecord(const TrackRecord& record) { record_ = record; }

 protected:
  CBaseTrackPFile(int32_t first_block, int32_t last_block, const TrackRecord& record)
      : first_block_(first_block), last_block_(last_block), record_(record) {}

  uint64_t size() const;

  uint64_t position_ = 0;

 private:
  int32_t first_block_;
  int32_t last_block_;
  TrackRecord record_;
};

}  // namespace vorx
