// The boot sector of a FAT volume, which says where everything else lies.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx::fat {

enum class FatType { Fat12, Fat16, Fat32 };

inline constexpr uint32_t kSmallestSector = 512;
inline constexpr uint32_t kFirstCluster = 2;
// The number of clusters alone decides the type.
inline constexpr uint32_t kMostFat12Clusters = 4084;
inline constexpr uint32_t kMostFat16Clusters = 65524;
inline constexpr uint32_t kMostFat32Clusters = 0x0FFFFFF5;
inline constexpr uint8_t kFixedMedium = 0xF8;

// Offsets count bytes from the start of the volume.
struct BootSector {
  FatType type = FatType::Fat12;
  uint32_t sector_size = kSmallestSector;
  uint32_t sectors_per_cluster = 1;
  uint32_t reserved_sectors = 1;
  uint32_t table_count = 2;
  uint32_t table_sectors = 0;
  uint32_t root_slots = 0;  // FAT12 and FAT16 keep the root directory in a region of its own
  uint32_t total_sectors = 0;
  uint8_t medium = kFixedMedium;
  uint16_t sectors_per_track = 32;
  uint16_t heads = 64;
  uint32_t serial_number = 0;
  std::string label;  // empty when there is none

  // FAT32 only.
  uint32_t root_cluster = 0;
  uint32_t info_sector = 0;
  uint32_t backup_sector = 0;
  std::optional<uint32_t> only_active_table;  // when the tables are not mirrored

  // Nothing unless the values describe a volume whose parts fit together.
  static std::optional<BootSector> Parse(ByteView sector);
  std::vector<uint8_t> Write() const;

  uint32_t ClusterSize() const { return sector_size * sectors_per_cluster; }
  uint32_t ClusterCount() const;
  bool IsCluster(uint32_t cluster) const { return cluster - kFirstCluster < ClusterCount(); }
  uint64_t TableOffset(uint32_t table) const;
  uint64_t RootOffset() const { return TableOffset(table_count); }
  uint64_t ClusterOffset(uint32_t cluster) const;
};

// Whether `sector` begins with the short jump to boot code and ends with the boot signature.
bool HasBootCode(ByteView sector);
// Changes the medium descriptor of a recorded boot sector of kSmallestSector bytes, and nothing
// else.
void SetMedium(std::span<uint8_t> sector, uint8_t medium);
// The first entry of each table repeats the medium descriptor in its lowest byte.
void SetTableMedium(std::span<uint8_t> table_start, uint8_t medium);

// The bytes of a table for `cluster_count` clusters.
uint64_t TableSize(FatType type, uint32_t cluster_count);

// FAT32 notes its free space in a sector of its own.
std::vector<uint8_t> MakeInfoSector(uint32_t free_clusters);
// Nothing when the sector is no such note or leaves the number open.
std::optional<uint32_t> ParseFreeClusters(ByteView sector);

}  // namespace vorx::fat
