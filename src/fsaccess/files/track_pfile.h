#pragma once

#include <optional>
#include <span>

#include "contracts/drive/drive_driver.h"
#include "fsaccess/files/base_track_pfile.h"

namespace vorx {

enum class IgnoreReadErrors : int32_t {
  No = 0,
  WithSyncPattern = 1,  // zeros, but a raw block begins like a data sector
  WithZeros = 2,
};

struct TrackReadOptions {
  IgnoreReadErrors ignore_errors = IgnoreReadErrors::No;  // a callback in `record` overrules it
  bool keep_error_list_clean = true;                      // a read leaves no entries behind
  // The last blocks of a track often cannot be read: so many are read singly, and their failure is
  // not called unrecoverable.
  int32_t end_margin = 10;
  TrackRecord record;
};

// The blocks of a data track in a drive, which must outlive the file.
class CTrackPFile : public CBaseTrackPFile {
 public:
  // What Read() answers when GetError() is not kFileOk.
  static constexpr FileError kUnusable = 1;

  CTrackPFile(CDRDriver* driver, int32_t first_block, int32_t last_block, uint32_t block_size,
              const TrackReadOptions& options = {});

  // With the default options.
  std::unique_ptr<PFile> Clone() override;
  // A failure answers the drive's error. What lies behind the last block is zeroed but not counted.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override { return usable_ ? kFileOk : kFileFailed; }
  FileError Close() override { return kFileOk; }
  const char16_t* GetFileName() override { return u"Volume"; }
  PFileLocation GetDriveLocation() override;
  uint32_t GetBlockSize() const override { return block_size_; }

  // Subtracted from every block number that goes to the drive.
  void SetAddressOffset(int32_t blocks) { address_offset_ = blocks; }
  void SetReadOptions(bool ignore_errors);

 private:
  // Each reads at the position into the front of `rest`, and moves both on.
  DriveError ReadPartOfBlock(std::span<uint8_t>& rest);
  DriveError ReadWholeBlocks(std::span<uint8_t>& rest);
  void Advance(std::span<uint8_t>& rest, size_t bytes);

  DriveError ReadOneBlock(std::span<uint8_t> block);
  bool Ignores(DriveError error, int32_t block);
  void ReportFailedRange(int32_t line);
  int32_t current_block() const;

  CDRDriver* driver_;
  uint32_t block_size_;
  IgnoreReadErrors ignore_errors_;
  bool keep_error_list_clean_;
  int32_t end_margin_;
  bool usable_;
  int32_t address_offset_ = 0;
  std::optional<std::pair<int32_t, int32_t>> failed_range_;  // not reported yet
};

}  // namespace vorx
