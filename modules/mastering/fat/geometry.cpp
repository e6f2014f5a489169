/*
 * Computes the boot sector of a new FAT volume, either from a table of standard diskettes or to
 * fit a given content. Fitting starts with clusters of one disc block and picks the type by their
 * number; WithClusters() then derives the table size, the padding and the total. Only FAT32
 * enlarges its clusters, and it has the content counted anew for each size.
 */
#include "modules/mastering/fat/geometry.h"

#include <algorithm>

#include "formats/fat/directory.h"
#include "modules/mastering/image_plan.h"

namespace vorx::fat {
namespace {

using mastering::BlocksFor;
using mastering::kBlockSize;

struct Diskette {
  uint32_t total_sectors;
  uint32_t sectors_per_cluster;
  uint32_t table_sectors;
  uint32_t root_slots;
  uint8_t medium;
  uint16_t sectors_per_track;
};
constexpr Diskette kDiskettes[] = {
    {2400, 1, 7, 224, 0xF9, 15},
    {2880, 1, 9, 224, 0xF0, 18},
    {5760, 2, 9, 240, 0xF0, 36},
};

// Systems differ by a few clusters in where they draw the line between two types.
constexpr uint32_t kSafetyMargin = 16;
constexpr uint32_t kUsualRootSlots = 512;
constexpr uint32_t kLargestCluster = 32768;
constexpr uint32_t kPreferredMostClusters = 1 << 22;  // a table of 16 MiB
constexpr uint32_t kFat32ReservedSectors = 32;
constexpr uint32_t kFat32InfoSector = 1;
constexpr uint32_t kFat32BackupSector = 6;

uint32_t RoundUp(uint64_t value, uint32_t unit) {
  return static_cast<uint32_t>(BlocksFor(value, unit) * unit);
}

std::optional<BootSector> WithClusters(BootSector boot, uint64_t clusters) {
  if (clusters > kMostFat32Clusters) return std::nullopt;
  const uint32_t sectors_per_block = kBlockSize / boot.sector_size;
  const uint64_t table_size = TableSize(boot.type, static_cast<uint32_t>(clusters));
  // Set before ClusterOffset() is asked, because the tables lie in front of the data and move its
  // start.
  boot.table_sectors = static_cast<uint32_t>(BlocksFor(table_size, boot.sector_size));
  const uint64_t data_start = boot.ClusterOffset(kFirstCluster) / boot.sector_size;
  const uint32_t aligned_start = RoundUp(data_start, sectors_per_block);
  // Extra reserved sectors push the data to a disc block. With four sectors to a block, data that
  // would begin at sector 45 gets three more and begins at 48.
  boot.reserved_sectors += static_cast<uint32_t>(aligned_start - data_start);
  const uint64_t total = aligned_start + clusters * boot.sectors_per_cluster;
  if (total > UINT32_MAX) return std::nullopt;
  boot.total_sectors = static_cast<uint32_t>(total);
  return boot;
}

std::optional<BootSector> Fat32Geometry(BootSector boot, uint32_t root_slots,
                                        const ClusterCounter& count_clusters) {
  boot.type = FatType::Fat32;
  boot.reserved_sectors = kFat32ReservedSectors;
  boot.root_cluster = kFirstCluster;
  boot.info_sector = kFat32InfoSector;
  boot.backup_sector = kFat32BackupSector;
  // Reads the cluster size afresh at each call, so that the loop below sees the effect of doubling
  // it. The root counts here, as it lies in clusters.
  const auto needed = [&] {
    const uint32_t size = boot.ClusterSize();
    return count_clusters(size) + BlocksFor(std::max(root_slots, 1u) * kSlotSize, size);
  };
  while (needed() > kPreferredMostClusters && boot.ClusterSize() < kLargestCluster) {
    boot.sectors_per_cluster *= 2;
  }
  // The number of clusters is what tells the types apart, so a small content is padded with free
  // clusters until the volume counts as FAT32.
  return WithClusters(boot, std::max<uint64_t>(needed(), kMostFat16Clusters + kSafetyMargin));
}

}  // namespace

std::optional<BootSector> DisketteGeometry(uint32_t size) {
  for (const Diskette& diskette : kDiskettes) {
    if (diskette.total_sectors * kSmallestSector != size) continue;
    return BootSector{
        .sectors_per_cluster = diskette.sectors_per_cluster,
        .table_sectors = diskette.table_sectors,
        .root_slots = diskette.root_slots,
        .total_sectors = diskette.total_sectors,
        .medium = diskette.medium,
        .sectors_per_track = diskette.sectors_per_track,
        .heads = 2,
    };
  }
  return std::nullopt;
}

std::optional<BootSector> FittingGeometry(uint32_t sector_size, uint32_t root_slots,
                                          const ClusterCounter& count_clusters) {
  BootSector boot{.sector_size = sector_size, .sectors_per_cluster = kBlockSize / sector_size};
  uint64_t clusters = std::max<uint64_t>(count_clusters(kBlockSize), mastering::kShortestTrack);
  // The root region fills whole disc blocks: with 64 slots to a block, 600 slots become 640.
  const uint32_t root_region =
      RoundUp(std::max(root_slots, kUsualRootSlots), kBlockSize / kSlotSize);
  if (clusters > kMostFat16Clusters - kSafetyMargin || root_region > UINT16_MAX) {
    return Fat32Geometry(boot, root_slots, count_clusters);
  }
  if (clusters > kMostFat12Clusters - kSafetyMargin) {
    boot.type = FatType::Fat16;
    // A count just below the FAT12 limit is lifted past it, clear of the disputed range. A content
    // of exactly kMostFat12Clusters gets 16 free clusters more.
    clusters = std::max<uint64_t>(clusters, kMostFat12Clusters + kSafetyMargin);
  }
  boot.root_slots = root_region;
  return WithClusters(boot, clusters);
}

}  // namespace vorx::fat
