/*
 * Converts between the bytes of a FAT boot sector and BootSector, and computes where the tables,
 * the root directory and the clusters lie. Parse reads the raw fields, settles the type and checks
 * the geometry in two stages, because the second stage divides by values that the first has shown
 * to be nonzero. Write fills a new zeroed sector through the same field offsets. The size and
 * offset methods build on one another and need a nonzero sector size and cluster size. The
 * remaining functions handle single bytes of recorded sectors and the FAT32 note of free clusters.
 */
#include "formats/fat/boot_sector.h"

#include <algorithm>
#include <array>
#include <bit>

#include "formats/fat/directory.h"

namespace vorx::fat {
namespace {

constexpr size_t kJump = 0;
constexpr size_t kMaker = 3;
constexpr size_t kSectorSize = 11;
constexpr size_t kSectorsPerCluster = 13;
constexpr size_t kReservedSectors = 14;
constexpr size_t kTableCount = 16;
constexpr size_t kRootSlots = 17;
constexpr size_t kTotalSectors16 = 19;
constexpr size_t kMedium = 21;
constexpr size_t kTableSectors16 = 22;
constexpr size_t kSectorsPerTrack = 24;
constexpr size_t kHeads = 26;
constexpr size_t kTotalSectors32 = 32;
constexpr size_t kTableSectors32 = 36;
constexpr size_t kTableFlags = 40;
constexpr size_t kRootCluster = 44;
constexpr size_t kInfoSector = 48;
constexpr size_t kBackupSector = 50;
constexpr size_t kSignature = 510;

// The fields that follow those of the type.
namespace tail {
constexpr size_t kDrive = 0;
constexpr size_t kSignature = 2;
constexpr size_t kSerialNumber = 3;
constexpr size_t kLabel = 7;
constexpr size_t kTypeName = 18;
constexpr size_t kCode = 26;
constexpr uint8_t kSignatureValue = 0x29;
// FAT32 has its own fields from 36 to 63, which push this block to 64. The serial number is thus
// at 39 on FAT12 and FAT16 and at 67 on FAT32.
constexpr size_t Start(FatType type) { return type == FatType::Fat32 ? 64 : 36; }
}  // namespace tail

namespace info {
constexpr size_t kLeadSignature = 0;
constexpr size_t kSignature = 484;
constexpr size_t kFreeClusters = 488;
constexpr size_t kNextFree = 492;
constexpr uint32_t kUnknown = UINT32_MAX;
constexpr std::string_view kLeadSignatureText = "RRaA";
constexpr std::string_view kSignatureText = "rrAa";
}  // namespace info

constexpr uint16_t kSignatureValue = 0xAA55;
constexpr uint32_t kLargestSector = 4096;
constexpr uint8_t kRemovableMedium = 0xF0;
constexpr uint8_t kFirstHardDisk = 0x80;
constexpr uint16_t kTablesNotMirrored = 0x80;
constexpr uint16_t kActiveTableMask = 0x0F;
constexpr std::string_view kMakerText = "VORX    ";
constexpr std::string_view kNoLabel = "NO NAME";
constexpr std::string_view kTypeNames[] = {"FAT12   ", "FAT16   ", "FAT32   "};

constexpr uint8_t kShortJump = 0xEB;
constexpr uint8_t kShortJumpSize = 2;
constexpr uint8_t kNoOperation = 0x90;
// There is no loader: "int 18h" asks the BIOS for its next boot device, and a loop follows.
constexpr uint8_t kBootCode[] = {0xCD, 0x18, 0xEB, 0xFE};

// The order of the tests matters: has_single_bit rejects 0, so the division in the last one is
// defined. That one asks for room for at least one cluster, which also keeps the subtraction in
// ClusterCount from wrapping. With 1 reserved sector, 2 tables of 9 and 14 root sectors, cluster 2
// is sector 33, and the volume needs at least 34 sectors.
bool HasPlausibleFields(const BootSector& b) {
  return std::has_single_bit(b.sector_size) && b.sector_size >= kSmallestSector &&
         b.sector_size <= kLargestSector && std::has_single_bit(b.sectors_per_cluster) &&
         b.reserved_sectors > 0 && b.table_count > 0 &&
         (b.medium == kRemovableMedium || b.medium >= kFixedMedium) &&
         b.ClusterOffset(kFirstCluster + 1) / b.sector_size <= b.total_sectors;
}

// Needs the final type and fields that passed HasPlausibleFields, since ClusterCount divides. A
// table may be larger than its clusters require, but not smaller. FAT12 and FAT16 must have a root
// region, while FAT32 must name a root cluster inside the volume.
bool FitsItsType(const BootSector& b) {
  if (TableSize(b.type, b.ClusterCount()) > uint64_t{b.table_sectors} * b.sector_size) return false;
  if (b.type != FatType::Fat32) return b.root_slots > 0 && b.ClusterCount() <= kMostFat16Clusters;
  return b.ClusterCount() <= kMostFat32Clusters && b.IsCluster(b.root_cluster) &&
         b.only_active_table.value_or(0) < b.table_count;
}

void ParseFat32Fields(ByteView sector, BootSector& b) {
  b.type = FatType::Fat32;
  b.table_sectors = sector.Le32(kTableSectors32);
  b.root_cluster = sector.Le32(kRootCluster);
  b.info_sector = sector.Le16(kInfoSector);
  b.backup_sector = sector.Le16(kBackupSector);
  const uint16_t flags = sector.Le16(kTableFlags);
  // The low four bits count only when bit 7 is set: 0x82 selects table 2, while 0x02 leaves the
  // tables mirrored and the field empty.
  if (flags & kTablesNotMirrored) b.only_active_table = flags & kActiveTableMask;
}

void ParseTail(ByteView fields, BootSector& b) {
  // Without this signature the serial number stays 0 and the label empty; the volume is still
  // accepted.
  if (fields.U8(tail::kSignature) != tail::kSignatureValue) return;
  b.serial_number = fields.Le32(tail::kSerialNumber);
  b.label = TrimSpaces(fields.Text(tail::kLabel, kShortNameSize));
  if (b.label == kNoLabel) b.label.clear();
}

void WriteTail(const BootSector& b, uint8_t* fields) {
  fields[tail::kDrive] = b.medium == kFixedMedium ? kFirstHardDisk : 0;
  fields[tail::kSignature] = tail::kSignatureValue;
  WriteLittleEndian32(fields + tail::kSerialNumber, b.serial_number);
  std::string label(b.label.empty() ? kNoLabel : b.label);
  // Pads a short label with spaces and cuts a long one, so that the copy never runs into the type
  // name behind it.
  label.resize(kShortNameSize, ' ');
  std::ranges::copy(label, fields + tail::kLabel);
  std::ranges::copy(kTypeNames[static_cast<int>(b.type)], fields + tail::kTypeName);
  std::ranges::copy(kBootCode, fields + tail::kCode);
}

}  // namespace

std::optional<BootSector> BootSector::Parse(ByteView sector) {
  BootSector b;
  b.sector_size = sector.Le16(kSectorSize);
  b.sectors_per_cluster = sector.U8(kSectorsPerCluster);
  b.reserved_sectors = sector.Le16(kReservedSectors);
  b.table_count = sector.U8(kTableCount);
  b.table_sectors = sector.Le16(kTableSectors16);
  b.root_slots = sector.Le16(kRootSlots);
  b.total_sectors = sector.Le16(kTotalSectors16);
  // A zero in the 16-bit field means that the number is in the 32-bit one.
  if (b.total_sectors == 0) b.total_sectors = sector.Le32(kTotalSectors32);
  b.medium = sector.U8(kMedium);
  b.sectors_per_track = sector.Le16(kSectorsPerTrack);
  b.heads = sector.Le16(kHeads);
  // Small FAT32 volumes exist against the rule, and only this field gives them away.
  if (b.table_sectors == 0) ParseFat32Fields(sector, b);
  if (!HasPlausibleFields(b)) return std::nullopt;
  // Until here a volume that is not FAT32 counts as FAT12. The clusters can be counted only after
  // HasPlausibleFields; 4084 of them remain FAT12, 4085 make it FAT16.
  if (b.type != FatType::Fat32 && b.ClusterCount() > kMostFat12Clusters) b.type = FatType::Fat16;
  if (!FitsItsType(b)) return std::nullopt;
  ParseTail(sector.Sub(tail::Start(b.type)), b);
  return b;
}

std::vector<uint8_t> BootSector::Write() const {
  // The result has 512 bytes even if sector_size is larger. The zeros matter: Parse takes a 16-bit
  // field left at 0 as the sign to read its 32-bit counterpart.
  std::vector<uint8_t> sector(kSmallestSector);
  const auto write16 = [&](size_t field, uint32_t value) {
    WriteLittleEndian16(&sector[field], static_cast<uint16_t>(value));
  };
  // A short jump counts from its own end, hence the 2 taken off: 36 + 26 - 2 = 60 for FAT12 and
  // FAT16, 64 + 26 - 2 = 88 for FAT32.
  const auto jump = static_cast<uint8_t>(tail::Start(type) + tail::kCode - kShortJumpSize);
  std::ranges::copy(std::array{kShortJump, jump, kNoOperation}, &sector[kJump]);
  std::ranges::copy(kMakerText, &sector[kMaker]);
  write16(kSectorSize, sector_size);
  sector[kSectorsPerCluster] = static_cast<uint8_t>(sectors_per_cluster);
  write16(kReservedSectors, reserved_sectors);
  sector[kTableCount] = static_cast<uint8_t>(table_count);
  write16(kRootSlots, root_slots);
  sector[kMedium] = medium;
  write16(kSectorsPerTrack, sectors_per_track);
  write16(kHeads, heads);
  // 65535 sectors still fit the 16-bit field; 65536 go to the 32-bit one, as does any FAT32 count.
  if (type != FatType::Fat32 && total_sectors <= UINT16_MAX) {
    write16(kTotalSectors16, total_sectors);
  } else {
    WriteLittleEndian32(&sector[kTotalSectors32], total_sectors);
  }
  if (type == FatType::Fat32) {
    WriteLittleEndian32(&sector[kTableSectors32], table_sectors);
    WriteLittleEndian32(&sector[kRootCluster], root_cluster);
    write16(kInfoSector, info_sector);
    write16(kBackupSector, backup_sector);
  } else {
    write16(kTableSectors16, table_sectors);
  }
  WriteTail(*this, &sector[tail::Start(type)]);
  write16(kSignature, kSignatureValue);
  return sector;
}

// Counts whole clusters behind the root region; sectors left over at the end belong to none. With
// 2880 sectors, data from sector 33 and one sector per cluster, there are 2847.
uint32_t BootSector::ClusterCount() const {
  const uint64_t data_sectors = total_sectors - ClusterOffset(kFirstCluster) / sector_size;
  return static_cast<uint32_t>(data_sectors / sectors_per_cluster);
}

// `table` may equal table_count, which gives the end of the last table; RootOffset uses it so.
// With 1 reserved sector and tables of 9, table 2 is at 19 * 512 = 9728.
uint64_t BootSector::TableOffset(uint32_t table) const {
  return (reserved_sectors + uint64_t{table} * table_sectors) * sector_size;
}

uint64_t BootSector::ClusterOffset(uint32_t cluster) const {
  // The root directory takes whole sectors, so its size is rounded up: 224 slots of 32 bytes fill
  // 14 sectors of 512. Without slots, cluster 2 follows the tables directly. `cluster` must be at
  // least 2 because the subtraction below is unsigned.
  const uint64_t root_sectors = (root_slots * kSlotSize + sector_size - 1) / sector_size;
  return RootOffset() + root_sectors * sector_size +
         uint64_t{cluster - kFirstCluster} * ClusterSize();
}

bool HasBootCode(ByteView sector) {
  // The jump's distance at byte 1 is not compared, as it differs between the types.
  return sector.U8(kJump) == kShortJump && sector.U8(kJump + kShortJumpSize) == kNoOperation &&
         sector.Le16(kSignature) == kSignatureValue;
}

void SetMedium(std::span<uint8_t> sector, uint8_t medium) { sector[kMedium] = medium; }

void SetTableMedium(std::span<uint8_t> table_start, uint8_t medium) { table_start[0] = medium; }

uint64_t TableSize(FatType type, uint32_t cluster_count) {
  constexpr int kBits[] = {12, 16, 32};
  // Two entries precede that of the first cluster, and a partly used byte counts in full: 2847
  // clusters of FAT12 need 2849 * 12 bits, or 4274 bytes. kBits follows the order of FatType.
  return ((uint64_t{cluster_count} + kFirstCluster) * kBits[static_cast<int>(type)] + 7) / 8;
}

std::vector<uint8_t> MakeInfoSector(uint32_t free_clusters) {
  std::vector<uint8_t> sector(kSmallestSector);
  std::ranges::copy(info::kLeadSignatureText, &sector[info::kLeadSignature]);
  std::ranges::copy(info::kSignatureText, &sector[info::kSignature]);
  WriteLittleEndian32(&sector[info::kFreeClusters], free_clusters);
  // Leaves the place of the next free cluster open, as only the number of free clusters is known
  // here.
  WriteLittleEndian32(&sector[info::kNextFree], info::kUnknown);
  WriteLittleEndian16(&sector[kSignature], kSignatureValue);
  return sector;
}

// Both signatures must match before the count is used. It is not compared with the size of the
// volume, which this sector does not tell.
std::optional<uint32_t> ParseFreeClusters(ByteView sector) {
  const uint32_t count = sector.Le32(info::kFreeClusters);
  const bool is_signed = sector.Text(info::kLeadSignature, 4) == info::kLeadSignatureText &&
                         sector.Text(info::kSignature, 4) == info::kSignatureText;
  return is_signed && count != info::kUnknown ? std::optional(count) : std::nullopt;
}

}  // namespace vorx::fat
