#pragma once

#include <optional>
#include <vector>

#include "fsaccess/blockaccess/block_access_stack.h"
#include "fsaccess/blockaccess/drive/drive_block_reader.h"
#include "fsaccess/blockaccess/drive/packet_recording.h"

namespace vorx {

// Whether the drive can write block by block.
bool CanWriteBlocks(const MediumTypes& types);

// Writes a DVD or Blu-ray disc block by block. The medium takes whole units only, so the start of
// a unit waits in a staging buffer until another unit is written, the disc is read or Flush() is
// called. It stays there when the drive fails to write it.
class CDriveFileSystemBlockWriter final : public CDriveFileSystemBlockReader {
 public:
  CDriveFileSystemBlockWriter(CDRDriver& driver, BlockAccessMode mode);
  ~CDriveFileSystemBlockWriter() override { Flush(); }

  // When it is not, writes answer WriteFailed.
  bool IsWritable() const { return writable_; }

  FSResult Write(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult WriteDirect(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;
  // What the drive itself fails to write from its cache is reported once, and cannot be retried.
  FSResult Flush() override;
  FSResult WriteOut() override;

  // For its extensions.
  PacketRecording& recording() { return recording_; }
  using CDriveFileSystemBlockReader::tracks;
  // Flush(), before a step that moves the next writable block.
  FSResult FlushBeforeTracksChange();

 private:
  struct StagedUnit {
    uint64_t first_block;
    uint64_t fill;  // the valid blocks at its start
    std::vector<uint8_t> data;
  };

  void SetUp(BlockAccessMode mode);
  bool SetUpPseudoOverwrite();
  std::optional<Tracks> ListTracks() override;

  FSResult ReadRaw(uint8_t* buffer, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult WriteRaw(const uint8_t* data, uint64_t first, uint64_t count, uint64_t* done) override;
  uint64_t CopyHeldBack(uint64_t block, std::span<uint8_t> unit) override;
  FSResult WriteUnits(const uint8_t* data, uint64_t first, uint64_t count, uint64_t* done);
  FSResult Stage(const uint8_t* data, uint64_t first, uint64_t count, uint64_t* done);
  // Completes the staged unit up to that many blocks with what the medium holds.
  FSResult FillStagingUnit(uint64_t blocks);
  FSResult FlushStagingUnit();

  // Whole units, straight to the drive.
  FSResult WriteBlocks(const uint8_t* data, uint64_t first, uint64_t count, uint64_t* done);
  FSResult PadUpTo(uint64_t block);

  // Puts all that was written on the disc, where it can be read back.
  FSResult PrepareReadBack();
  void ForgetNextWritable();
  // An overwritable disc that is not formatted yet reads as zeros.
  FSResult ReadFormatted(uint8_t* buffer, uint64_t first, uint64_t count, uint64_t* done);

  PacketRecording recording_;
  bool writable_ = false;
  bool overwritable_ = false;
  uint32_t unit_ = 0;  // blocks
  std::optional<StagedUnit> staged_;
  bool written_since_read_back_ = false;
  bool known_formatted_ = false;
};

}  // namespace vorx
