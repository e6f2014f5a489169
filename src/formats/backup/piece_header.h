// The header at the start of every piece file of a sector-by-sector backup, which the restore tool
// reads to put the pieces back. All numbers are little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx::backup {

inline constexpr uint32_t kHeaderAlignment = 2048;  // bytes
inline constexpr uint32_t kHeaderFixedSize = 96;
inline constexpr uint32_t kPartitionEntrySize = 20;
inline constexpr uint32_t kPieceVersion = 2000;
inline constexpr uint32_t kSectorUnit = 512;  // bytes; sizes and positions of the header count them
// The restore tool reads no more.
inline constexpr uint32_t kMostPieces = 99;

enum class PieceMode : uint16_t { AllBlocks = 0, UsedBlocks = 1 };

// Cylinder, head and sector (from 1) of a block, as a BIOS addresses it.
struct ChsAddress {
  uint16_t cylinder = 0;
  uint16_t head = 0;
  uint16_t sector = 0;

  bool operator==(const ChsAddress&) const = default;
};

struct DiskGeometry {
  uint64_t cylinders = 0;
  uint64_t heads = 0;
  uint64_t sectors_per_track = 0;
};

// Nothing for a geometry without heads or sectors, or a cylinder beyond 16 bits.
std::optional<ChsAddress> LbaToChs(uint64_t block, const DiskGeometry& geometry);

// One partition of the source disk, in the order in which the disk lists them.
struct PartitionEntry {
  uint32_t first_block = 0;
  uint32_t block_count = 0;
  uint32_t value = 0;        // the hard-disk access's own word for the partition
  uint8_t drive_number = 0;  // 1 for A:, 0 when the partition has no letter
  uint8_t type = 0;
  bool flag0 = false;
  bool flag1 = false;
  uint8_t byte_value = 0;

  bool operator==(const PartitionEntry&) const = default;
};

struct CalendarDate {
  uint16_t day = 0;    // 1 to 31
  uint16_t month = 0;  // 1 to 12
  uint16_t year = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;

  bool operator==(const CalendarDate&) const = default;
};

struct PieceHeader {
  PieceMode mode = PieceMode::AllBlocks;
  uint32_t range_size = 0;  // sectors of kSectorUnit
  bool single_partition = false;
  uint16_t partition_type = 0;
  ChsAddress range_first;  // zero for the whole disk
  ChsAddress range_last;
  // Mode AllBlocks: the piece's first block and its blocks; UsedBlocks: the range's first block,
  // the same in every piece, and the piece's used blocks. In sectors of kSectorUnit.
  uint32_t piece_start = 0;
  uint32_t piece_length = 0;
  CalendarDate created;
  uint16_t block_size = 0;  // bytes
  bool geometry_valid = false;
  uint16_t cylinders = 0;
  uint16_t heads = 0;
  uint16_t sectors_per_track = 0;
  std::vector<PartitionEntry> partitions;

  // The header's bytes, rounded up to kHeaderAlignment.
  static uint32_t SizeFor(size_t partition_count);
  uint32_t Size() const { return SizeFor(partitions.size()); }

  // Nothing unless the bytes begin with a whole header of this version.
  static std::optional<PieceHeader> Parse(ByteView bytes);
  std::vector<uint8_t> Write() const;

  bool operator==(const PieceHeader&) const = default;
};

// The file name of piece `index` (from 1) of `count`: BK_03_12.DAT.
std::string PieceFileName(uint32_t index, uint32_t count);

}  // namespace vorx::backup
