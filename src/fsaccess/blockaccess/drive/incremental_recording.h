#pragma once

#include "fsaccess/blockaccess/drive/drive_block_writer.h"

namespace vorx {

class ExtIncrementalRecording final : public ExtensionImpl<IVorxBAExtIncrementalRecording> {
 public:
  ExtIncrementalRecording(CDriveFileSystemBlockWriter& writer, uint64_t unit)
      : writer_(writer), unit_(unit) {}

  bool Start() override;
  bool IsActive() override { return track_ != nullptr; }
  void SetNextWritable(uint64_t block) override { next_writable_ = block; }
  bool AdjustWritePosition(uint64_t* block) override;
  uint64_t GetUnit() override { return unit_; }
  // The track never shrinks: blocks behind `end` may be waiting in the cache.
  bool SetTrackEnd(uint64_t end) override;

 private:
  uint64_t AskNextWritable();

  CDriveFileSystemBlockWriter& writer_;
  const uint64_t unit_;
  VorxFSBlockTrackInfo* track_ = nullptr;  // the one that grows
  uint64_t next_writable_ = kNoBlock;
  uint64_t end_limit_ = 0;
};

}  // namespace vorx
