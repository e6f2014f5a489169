/*
 * Turns a backup record into a compilation prepared for the burn, and supplies the block layer
 * that sector backups read through. The record's kind decides the path: a backup of files reads
 * the caller's access directly, while the sector kinds get a CWholeDiskAccess that the result owns
 * beside the compilation. In that layer ReadDirect() first uses up what the read ahead holds, then
 * sends the rest down one of two paths, both of which drop the old read ahead. Reading changes
 * that buffer without a lock, so reads through one layer must not overlap.
 */
#include "imagecopy/backup/hard_disk_backup.h"

#include <algorithm>
#include <cstring>

#include "core/api/vorx_api.h"
#include "core/versions/medium_masks.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr uint32_t kDefaultBlockSize = 512;
// A read of this many bytes or more is not worth a copy through the read ahead.
constexpr uint64_t kStraightReadBytes = 64 * 1024;

}  // namespace

// The block size of the first track serves for every byte offset in this layer. Without partition
// information the block count stays 0, and ReadThroughAhead() then asks for no more blocks than
// its caller did.
CWholeDiskAccess::CWholeDiskAccess(IVorxFileSystemBlockAccess& disk) : CBlockAccessForwarder(disk) {
  auto* partitions = FindExtensionOf<IVorxBAExtPartitionInfo>(disk);
  const VorxFSBlockTrackInfo* first = disk.GetTrackCount() > 0 ? disk.GetTrackInfo(0) : nullptr;
  whole_ = {.index = UINT32_MAX,
            .first_block = 0,
            .block_count = partitions ? partitions->GetTotalBlocks() : 0,
            .block_size = first ? first->block_size : kDefaultBlockSize};
}

const VorxFSBlockTrackInfo* CWholeDiskAccess::GetTrackInfo(int32_t index) {
  return index == kWholeDisk ? &whole_ : inner().GetTrackInfo(index);
}

const VorxFSBlockTrackInfo* CWholeDiskAccess::FindTrack(uint64_t block) {
  const VorxFSBlockTrackInfo* found = &whole_;
  for (int32_t i = 0, count = inner().GetTrackCount(); i < count; ++i) {
    const VorxFSBlockTrackInfo* track = inner().GetTrackInfo(i);
    // Subtracting rather than adding first_block and block_count cannot overflow. A track of 100
    // blocks from 63 on holds block 162 (99 < 100) but not 163.
    if (track && block >= track->first_block && block - track->first_block < track->block_count) {
      found = track;
    }
  }
  return found;
}

// With 512-byte blocks and 1000 to 3047 held, a read of 16 blocks at 3040 copies 8 and fetches the
// other 8 from 3048 on. That rest, not the whole request, is measured against kStraightReadBytes.
// When the fetch fails, the count in `done` still includes the blocks copied.
FSResult CWholeDiskAccess::ReadDirect(void* buffer, uint64_t first, uint64_t count,
                                      uint64_t* done) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  *done = CopyAhead(bytes, first, count);
  if (*done == count) return FSResult::Ok;
  uint8_t* const rest = bytes + *done * whole_.block_size;
  const uint64_t rest_count = count - *done;
  uint64_t rest_done = 0;
  const FSResult result = rest_count * whole_.block_size >= kStraightReadBytes
                              ? ReadStraight(rest, first + *done, rest_count, &rest_done)
                              : ReadThroughAhead(rest, first + *done, rest_count, &rest_done);
  *done += rest_done;
  return result;
}

uint64_t CWholeDiskAccess::CopyAhead(uint8_t* buffer, uint64_t first, uint64_t count) {
  // The first test must precede the subtraction, which would wrap for a block before the read
  // ahead. An empty read ahead fails the second test for any block.
  if (first < ahead_first_ || first - ahead_first_ >= ahead_count_) return 0;
  const uint64_t held = std::min(count, ahead_count_ - (first - ahead_first_));
  std::memcpy(buffer, ahead_.GetData() + (first - ahead_first_) * whole_.block_size,
              held * whole_.block_size);
  return held;
}

FSResult CWholeDiskAccess::ReadThroughAhead(uint8_t* buffer, uint64_t first, uint64_t count,
                                            uint64_t* done) {
  // With 512-byte blocks the aim is 2048 blocks. Eight blocks asked at 9000 on a disk of 10000
  // make it 1000, the blocks left before the end.
  const uint64_t block_size = whole_.block_size;
  const uint64_t disk_end = whole_.block_count;
  // Ahead as far as the disk goes; a read that fails there is made again exactly as asked, so
  // that the failure is the caller's own.
  const uint64_t wanted = std::min<uint64_t>(std::max<uint64_t>(count, kLargestRead / block_size),
                                             disk_end > first ? disk_end - first : count);
  // Emptied before the buffer is reallocated or overwritten, so that no way out of here leaves a
  // count for blocks that are gone.
  ahead_count_ = 0;
  // The buffer is allocated again only when it is too small. Failing to get it costs the read
  // ahead, not the read.
  if (ahead_.GetCapacity() < wanted * block_size &&
      !ahead_.Allocate(static_cast<uint32_t>(wanted * block_size), kAheadAlignment)) {
    return inner().ReadDirect(buffer, first, count, done);
  }
  uint64_t read = 0;
  const FSResult result = inner().ReadDirect(ahead_.GetData(), first, wanted, &read);
  ahead_first_ = first;
  ahead_count_ = result == FSResult::Ok ? std::min(read, wanted) : 0;
  if (ahead_count_ < count) {
    ahead_count_ = 0;
    return inner().ReadDirect(buffer, first, count, done);
  }
  std::memcpy(buffer, ahead_.GetData(), count * block_size);
  *done = count;
  return FSResult::Ok;
}

// The loop counts on from `done`, so it must be 0 on entry; ReadDirect() passes a fresh counter. A
// read of 3 MiB becomes three of kLargestRead.
FSResult CWholeDiskAccess::ReadStraight(uint8_t* buffer, uint64_t first, uint64_t count,
                                        uint64_t* done) {
  // Reads go forward, so the read ahead is of no more use; and a later pass that comes back to its
  // blocks must find the disk as it is then.
  ahead_count_ = 0;
  // At least one block, or a block size above kLargestRead would give reads of no blocks.
  const uint64_t most_blocks = std::max<uint64_t>(kLargestRead / whole_.block_size, 1);
  while (*done < count) {
    const uint64_t blocks = std::min(count - *done, most_blocks);
    uint64_t read = 0;
    const FSResult result =
        inner().ReadDirect(buffer + *done * whole_.block_size, first + *done, blocks, &read);
    *done += std::min(read, blocks);
    // A short read without an error ends the loop with Ok, so a caller has to compare `done` with
    // what it asked for.
    if (result != FSResult::Ok || read < blocks) return result;
  }
  return FSResult::Ok;
}

namespace {

DISC_MEDIA_TYPE TargetMedium(const VORX_WRITE_BACKUP& record) {
  return record.media == VORX_MEDIA_NONE ? DISC_MEDIA_TYPE::CD
                                         : ConvertMediumTypeFromAPI(record.media);
}

// The files of the partition, or of the first one when the record names the whole disk.
std::optional<HardDiskBackup> CreateFileBackup(const VORX_WRITE_BACKUP& record,
                                               BurnSettings& settings,
                                               std::optional<uint64_t> largest_disc) {
  if (record.flags & VORX_BACKUP_TO_HARD_DISK) {
    AddVisibleError(
        u"A backup file by file goes into files as images of its discs, through the image "
        u"recorder.");
    return std::nullopt;
  }
  // `disk` stays null here: ImportVolume() gets the caller's own access, without the whole-disk
  // layer.
  HardDiskBackup backup{.files = std::make_unique<CFileByFileBackupCompilation>()};
  if (!backup.files->ImportVolume(static_cast<IVorxFileSystemBlockAccess*>(record.access),
                                  std::max(record.partition, 0), TargetMedium(record),
                                  largest_disc)) {
    return std::nullopt;
  }
  // Must follow the import, which settles how many discs there are to be set as copies.
  backup.files->PrepareBackup(&settings);
  return backup;
}

}  // namespace

std::optional<HardDiskBackup> CreateHarddiskBackupCompilation(
    const VORX_WRITE_BACKUP& record, BurnSettings& settings, std::optional<uint64_t> largest_disc) {
  auto* disk = static_cast<IVorxFileSystemBlockAccess*>(record.access);
  if (!disk) {
    AddVisibleError(u"The backup names no disk.");
    return std::nullopt;
  }
  if (record.kind == VORX_BACKUP_FILES) return CreateFileBackup(record, settings, largest_disc);
  if (record.kind != VORX_BACKUP_SECTORS && record.kind != VORX_BACKUP_USED_SECTORS) {
    AddVisibleError(u"The backup is of no kind that the engine knows.");
    return std::nullopt;
  }
  // The compilation gets a plain pointer to the layer. Both live on the heap, so returning the
  // HardDiskBackup by value leaves that pointer valid.
  HardDiskBackup backup{std::make_unique<CWholeDiskAccess>(*disk),
                        std::make_unique<CSectorBySectorBackupCompilation>(
                            GetAPIDirectory(), CWholeDiskAccess::kLargestRead)};
  const backup::PieceMode mode = record.kind == VORX_BACKUP_USED_SECTORS
                                     ? backup::PieceMode::UsedBlocks
                                     : backup::PieceMode::AllBlocks;
  const DISC_MEDIA_TYPE medium = TargetMedium(record);
  if (!backup.compilation->InitBackup(backup.disk.get(), record.partition, mode, medium,
                                      record.flags & VORX_BACKUP_TO_HARD_DISK, largest_disc) ||
      !backup.compilation->PrepareBackup(&settings)) {
    return std::nullopt;
  }
  return backup;
}

}  // namespace vorx
