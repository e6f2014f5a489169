// An audio track of a CD in a drive, read as a file.
#pragma once

#include <vector>

#include "contracts/drive/drive_driver.h"
#include "fsaccess/files/base_track_pfile.h"

namespace vorx {

// What follows each 2352-byte block.
enum class AudioSubChannel : int32_t {
  Q = 1,      // 16 bytes
  RawPW = 2,  // 96 bytes
  None = 3,
  PackedRW = 4,  // 96 bytes
  Plain = 5,     // nothing, as None
};

// The blocks of an audio track from the first to the last, each with the sub-channel bytes that
// its mode asks for, read with READ CD in the drive's own order and corrected into little-endian
// samples for a drive that delivers them the other way round. A block that cannot
// be read is silence: the first failure adds one entry for the file, and the record's callback (or
// its continue flag) decides whether a longer read goes on. The drive must outlive the file.
class CAudioTrackPFile final : public CBaseTrackPFile {
 public:
  // Usable when the drive reads audio (and the part of a block that it reads is sound).
  CAudioTrackPFile(CDRDriver* drive, int32_t first_block, int32_t last_block,
                   AudioSubChannel sub_channel, bool quiet, const TrackRecord& record = {});
  ~CAudioTrackPFile() override;

  std::unique_ptr<PFile> Clone() override { return nullptr; }
  // A drive's failure answers its error; what lies past the end is cleared.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override { return usable_ && !open_failed_ ? kFileOk : 1; }
  FileError Close() override;
  const char16_t* GetFileName() override { return u"AudioTrackPFile"; }
  PFileLocation GetDriveLocation() override;
  uint32_t GetBlockSize() const override { return block_size_; }

  // Puts the drive into audio reading, once.
  bool OpenReading();
  // `count` blocks from `block` into `buffer`, at most 64 KiB. A block that fails is silence; the
  // read answers the error of the first one that the record did not let it go on after.
  DriveError ReadBlocks(void* buffer, int32_t block, uint32_t count);

 private:
  DriveError ReadFromDrive(uint8_t* buffer, int32_t block, uint32_t count);
  DriveError ReadSingly(uint8_t* buffer, int32_t block, uint32_t count);
  // Whether to go on.
  bool NoteFailure(DriveError error, int32_t block);

  CDRDriver* drive_;
  uint32_t block_size_ = 2352;
  AudioSubChannel sub_channel_;
  bool usable_ = false;
  bool open_ = false;
  bool quiet_;
  DriveError last_error_ = DriveError::Ok;
  bool reported_ = false;
  bool open_failed_ = false;
  std::vector<uint8_t> block_;
};

}  // namespace vorx
