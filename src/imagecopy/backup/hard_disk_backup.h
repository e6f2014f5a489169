// From a caller's backup record to the compilation that burns it.
#pragma once

#include <memory>
#include <optional>

#include "contracts/file_system/block_access_forwarder.h"
#include "core/recorders/burn_settings.h"
#include "foundation/buffers/buffer.h"
#include "imagecopy/backup/file_backup_compilation.h"
#include "imagecopy/backup/sector_backup_compilation.h"
#include "vorx/burn.h"

namespace vorx {

// The whole disk is track -1 of this layer over the caller's access, with the size that the
// disk's PartitionInfo gives. Reads of a few blocks are served from a larger read ahead; larger
// ones go straight into the reader's memory, which spares a copy. The access stays the caller's
// and must outlive the layer.
class CWholeDiskAccess final : public CBlockAccessForwarder {
 public:
  static constexpr int32_t kWholeDisk = -1;
  // No read of the caller's access asks for more; a read of this layer may.
  static constexpr uint32_t kLargestRead = 1 << 20;  // bytes
  static constexpr uint32_t kAheadAlignment = 4096;

  explicit CWholeDiskAccess(IVorxFileSystemBlockAccess& disk);

  const VorxFSBlockTrackInfo* GetTrackInfo(int32_t index) override;
  // The last partition that holds the block, else the whole disk.
  const VorxFSBlockTrackInfo* FindTrack(uint64_t block) override;
  FSResult ReadDirect(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override;

 private:
  // Copies what the read ahead holds of the blocks from `first` on, and answers how many blocks
  // that is: none unless it holds the first.
  uint64_t CopyAhead(uint8_t* buffer, uint64_t first, uint64_t count);
  FSResult ReadThroughAhead(uint8_t* buffer, uint64_t first, uint64_t count, uint64_t* done);
  FSResult ReadStraight(uint8_t* buffer, uint64_t first, uint64_t count, uint64_t* done);

  VorxFSBlockTrackInfo whole_{};
  // Blocks from ahead_first_ on. On a page: some processors copy what the system reads into
  // memory that is not aligned to their cache lines several times slower.
  CFixedBuffer ahead_{0, false, kAheadAlignment};
  uint64_t ahead_first_ = 0;
  uint64_t ahead_count_ = 0;
};

// A compilation and the layer that it reads; the compilation goes first. A backup file by file
// has `files` in place of `compilation`.
struct HardDiskBackup {
  std::unique_ptr<CWholeDiskAccess> disk;
  std::unique_ptr<CSectorBySectorBackupCompilation> compilation;
  std::unique_ptr<CFileByFileBackupCompilation> files;

  CCompilation* get() const {
    return compilation ? static_cast<CCompilation*>(compilation.get()) : files.get();
  }
};

// Nothing, after telling why, when the record cannot be backed up or the user would not go on.
// `largest_disc` is what the disc in the recorder can take, when that is known.
std::optional<HardDiskBackup> CreateHarddiskBackupCompilation(const VORX_WRITE_BACKUP& record,
                                                              BurnSettings& settings,
                                                              std::optional<uint64_t> largest_disc);

}  // namespace vorx
