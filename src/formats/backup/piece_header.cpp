#include "formats/backup/piece_header.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "foundation/bytes/endian.h"

namespace vorx::backup {
namespace {

constexpr std::string_view kMagic = "VORX";

constexpr size_t kMagicAt = 0;
constexpr size_t kHeaderSize = 4;
constexpr size_t kVersion = 8;
constexpr size_t kMode = 12;
constexpr size_t kRangeSize = 14;
constexpr size_t kSinglePartition = 18;
constexpr size_t kPartitionType = 20;
constexpr size_t kRangeFirst = 22;  // cylinder, head and sector, 16 bits each
constexpr size_t kRangeLast = 28;
constexpr size_t kPieceStart = 34;
constexpr size_t kPieceLength = 38;
constexpr size_t kDate = 42;  // day, month, year, hour, minute, second, 16 bits each
constexpr size_t kBlockSize = 60;
constexpr size_t kGeometryValid = 86;
constexpr size_t kCylinders = 88;
constexpr size_t kHeads = 90;
constexpr size_t kSectorsPerTrack = 92;
constexpr size_t kPartitionCount = 94;
constexpr size_t kPartitions = kHeaderFixedSize;

namespace entry {
constexpr size_t kFirstBlock = 0;
constexpr size_t kBlockCount = 4;
constexpr size_t kValue = 8;
constexpr size_t kDriveNumber = 14;
constexpr size_t kType = 15;
constexpr size_t kFlag0 = 16;
constexpr size_t kFlag1 = 17;
constexpr size_t kByteValue = 18;
}  // namespace entry

ChsAddress ReadChs(ByteView bytes, size_t at) {
  return {bytes.Le16(at), bytes.Le16(at + 2), bytes.Le16(at + 4)};
}

void WriteChs(uint8_t* at, const ChsAddress& chs) {
  WriteLittleEndian16(at, chs.cylinder);
  WriteLittleEndian16(at + 2, chs.head);
  WriteLittleEndian16(at + 4, chs.sector);
}

PartitionEntry ReadEntry(ByteView bytes) {
  return {.first_block = bytes.Le32(entry::kFirstBlock),
          .block_count = bytes.Le32(entry::kBlockCount),
          .value = bytes.Le32(entry::kValue),
          .drive_number = bytes.U8(entry::kDriveNumber),
          .type = bytes.U8(entry::kType),
          .flag0 = bytes.U8(entry::kFlag0) != 0,
          .flag1 = bytes.U8(entry::kFlag1) != 0,
          .byte_value = bytes.U8(entry::kByteValue)};
}

void WriteEntry(uint8_t* at, const PartitionEntry& partition) {
  WriteLittleEndian32(at + entry::kFirstBlock, partition.first_block);
  WriteLittleEndian32(at + entry::kBlockCount, partition.block_count);
  WriteLittleEndian32(at + entry::kValue, partition.value);
  at[entry::kDriveNumber] = partition.drive_number;
  at[entry::kType] = partition.type;
  at[entry::kFlag0] = partition.flag0;
  at[entry::kFlag1] = partition.flag1;
  at[entry::kByteValue] = partition.byte_value;
}

}  // namespace

std::optional<ChsAddress> LbaToChs(uint64_t block, const DiskGeometry& geometry) {
  const uint64_t per_cylinder = geometry.heads * geometry.sectors_per_track;
  if (per_cylinder == 0 || per_cylinder / geometry.heads != geometry.sectors_per_track) {
    return std::nullopt;
  }
  const uint64_t cylinder = block / per_cylinder;
  if (cylinder > UINT16_MAX || geometry.heads > UINT16_MAX ||
      geometry.sectors_per_track > UINT16_MAX) {
    return std::nullopt;
  }
  const uint64_t in_cylinder = block % per_cylinder;
  return ChsAddress{static_cast<uint16_t>(cylinder),
                    static_cast<uint16_t>(in_cylinder / geometry.sectors_per_track),
                    static_cast<uint16_t>(in_cylinder % geometry.sectors_per_track + 1)};
}

uint32_t PieceHeader::SizeFor(size_t partition_count) {
  const uint64_t size = kHeaderFixedSize + uint64_t{kPartitionEntrySize} * partition_count;
  return static_cast<uint32_t>((size + kHeaderAlignment - 1) / kHeaderAlignment * kHeaderAlignment);
}

std::optional<PieceHeader> PieceHeader::Parse(ByteView bytes) {
  if (bytes.Text(kMagicAt, kMagic.size()) != kMagic || bytes.Le32(kVersion) != kPieceVersion) {
    return std::nullopt;
  }
  const uint16_t count = bytes.Le16(kPartitionCount);
  const uint32_t size = bytes.Le32(kHeaderSize);
  if (size != SizeFor(count) || !bytes.Contains(0, size)) return std::nullopt;
  const uint16_t mode = bytes.Le16(kMode);
  if (mode > static_cast<uint16_t>(PieceMode::UsedBlocks)) return std::nullopt;

  PieceHeader header{
      .mode = static_cast<PieceMode>(mode),
      .range_size = bytes.Le32(kRangeSize),
      .single_partition = bytes.Le16(kSinglePartition) != 0,
      .partition_type = bytes.Le16(kPartitionType),
      .range_first = ReadChs(bytes, kRangeFirst),
      .range_last = ReadChs(bytes, kRangeLast),
      .piece_start = bytes.Le32(kPieceStart),
      .piece_length = bytes.Le32(kPieceLength),
      .created = {bytes.Le16(kDate), bytes.Le16(kDate + 2), bytes.Le16(kDate + 4),
                  bytes.Le16(kDate + 6), bytes.Le16(kDate + 8), bytes.Le16(kDate + 10)},
      .block_size = bytes.Le16(kBlockSize),
      .geometry_valid = bytes.Le16(kGeometryValid) != 0,
      .cylinders = bytes.Le16(kCylinders),
      .heads = bytes.Le16(kHeads),
      .sectors_per_track = bytes.Le16(kSectorsPerTrack),
  };
  for (uint16_t i = 0; i < count; ++i) {
    header.partitions.push_back(
        ReadEntry(bytes.Sub(kPartitions + size_t{i} * kPartitionEntrySize, kPartitionEntrySize)));
  }
  return header;
}

std::vector<uint8_t> PieceHeader::Write() const {
  std::vector<uint8_t> bytes(Size());
  uint8_t* const at = bytes.data();
  std::ranges::copy(kMagic, at + kMagicAt);
  WriteLittleEndian32(at + kHeaderSize, Size());
  WriteLittleEndian32(at + kVersion, kPieceVersion);
  WriteLittleEndian16(at + kMode, static_cast<uint16_t>(mode));
  WriteLittleEndian32(at + kRangeSize, range_size);
  WriteLittleEndian16(at + kSinglePartition, single_partition);
  WriteLittleEndian16(at + kPartitionType, partition_type);
  WriteChs(at + kRangeFirst, range_first);
  WriteChs(at + kRangeLast, range_last);
  WriteLittleEndian32(at + kPieceStart, piece_start);
  WriteLittleEndian32(at + kPieceLength, piece_length);
  const uint16_t date[] = {created.day,  created.month,  created.year,
                           created.hour, created.minute, created.second};
  for (size_t i = 0; i < std::size(date); ++i) WriteLittleEndian16(at + kDate + 2 * i, date[i]);
  WriteLittleEndian16(at + kBlockSize, block_size);
  WriteLittleEndian16(at + kGeometryValid, geometry_valid);
  WriteLittleEndian16(at + kCylinders, cylinders);
  WriteLittleEndian16(at + kHeads, heads);
  WriteLittleEndian16(at + kSectorsPerTrack, sectors_per_track);
  WriteLittleEndian16(at + kPartitionCount, static_cast<uint16_t>(partitions.size()));
  for (size_t i = 0; i < partitions.size(); ++i) {
    WriteEntry(at + kPartitions + i * kPartitionEntrySize, partitions[i]);
  }
  return bytes;
}

std::string PieceFileName(uint32_t index, uint32_t count) {
  char name[32];
  if (count <= kMostPieces) {
    std::snprintf(name, sizeof name, "BK_%02u_%02u.DAT", index, count);
  } else if (index <= kMostPieces) {
    std::snprintf(name, sizeof name, "BK_%02u%u.DAT", index, count);
  } else {
    std::snprintf(name, sizeof name, "BK%u%u.DAT", index, count);
  }
  return name;
}

}  // namespace vorx::backup
