#include "modules/udf/reader/logical_volume.h"

#include <algorithm>

#include "formats/udf/descriptor_tag.h"

namespace vorx::udf {
namespace {

constexpr uint32_t kMaxMaps = 8;  // UDF needs three at most

// Link blocks and padding may follow the entry of the allocation table. A drive takes long to
// fail a read, so the search gives up sooner on those.
constexpr uint64_t kTableSearchSectors = 512;
constexpr int kTableSearchFailures = 32;

std::optional<PartitionKind> KindOfMap(ByteView map) {
  using namespace partition_map;
  if (map.U8(kType) == kPlainType && map.size() >= kPlainSize) return PartitionKind::Physical;
  if (map.U8(kType) != kNamedType || map.size() < kNamedSize) return std::nullopt;
  if (IsEntity(map.Sub(kEntity), entity::kVirtualPartition)) return PartitionKind::Virtual;
  if (IsEntity(map.Sub(kEntity), entity::kSparablePartition)) return PartitionKind::Sparable;
  if (IsEntity(map.Sub(kEntity), entity::kMetadataPartition)) return PartitionKind::Metadata;
  return std::nullopt;
}

uint16_t PartitionNumberOf(ByteView map) {
  using namespace partition_map;
  return map.Le16(map.U8(kType) == kPlainType ? kPlainPartition : kPartition);
}

}  // namespace

std::unique_ptr<LogicalVolume> LogicalVolume::Open(const fsdriver::Medium& medium) {
  std::optional<VolumeRecords> records = ReadVolumeRecords(medium);
  if (!records) return nullptr;
  auto volume = std::make_unique<LogicalVolume>(std::move(*records));
  const ByteView descriptor(volume->records_.logical_volume);
  volume->label_ = ReadFixedText(descriptor.Sub(logical_volume::kLabel, kLabelSize));
  return volume->LoadMaps() && volume->LoadFileSet() ? std::move(volume) : nullptr;
}

Revision LogicalVolume::revision() const {
  return Revision(
      ByteView(records_.logical_volume).Le16(logical_volume::kDomain + entity::kSuffix));
}

Address LogicalVolume::file_set() const {
  const ByteView field = ByteView(records_.logical_volume).Sub(logical_volume::kFileSet);
  return ReadAllocation(field, AllocationForm::Long).start;
}

const PartitionRecord& LogicalVolume::data_partition() const {
  return space_.maps()[root_.partition].record;
}

Bytes LogicalVolume::ReadBitmap(const Allocation& bitmap) const {
  std::vector<fsdriver::Extent> extents;
  if (!space_.AppendExtents(bitmap, Copy::Main, &extents)) return {};
  const Bytes bytes = space_.ReadExtents(extents).value_or(Bytes());
  if (TagId(ReadUdfTag(bytes).identifier) != TagId::SpaceBitmap) return {};
  const ByteView descriptor(bytes);
  const ByteView bits =
      descriptor.Sub(space_bitmap::kBits, descriptor.Le32(space_bitmap::kByteCount));
  return Bytes(bits.begin(), bits.end());
}

// The upper maps are loaded last, because their tables lie in the others.
bool LogicalVolume::LoadMaps() {
  const ByteView descriptor(records_.logical_volume);
  ByteView rest = descriptor.Sub(logical_volume::kMaps, descriptor.Le32(logical_volume::kMapBytes));
  if (descriptor.Le32(logical_volume::kMapCount) > kMaxMaps) return false;
  std::vector<ByteView> maps;
  for (uint32_t i = 0; i < descriptor.Le32(logical_volume::kMapCount); ++i) {
    maps.push_back(rest.Sub(0, rest.U8(partition_map::kLength)));
    rest = rest.Sub(maps.back().size());
    if (!AddMap(maps.back())) return false;
  }
  for (size_t i = 0; i < maps.size(); ++i) {
    PartitionMap& map = space_.maps()[i];
    if (!map.is_upper()) continue;
    while (map.base < maps.size() &&
           (space_.maps()[map.base].is_upper() ||
            PartitionNumberOf(maps[map.base]) != PartitionNumberOf(maps[i]))) {
      ++map.base;
    }
    if (map.base == maps.size() || !LoadUpperMap(maps[i], &map)) return false;
  }
  return true;
}

bool LogicalVolume::AddMap(ByteView bytes) {
  const std::optional<PartitionKind> kind = KindOfMap(bytes);
  const auto record = records_.partitions.find(PartitionNumberOf(bytes));
  if (!kind || record == records_.partitions.end()) return false;
  space_.maps().push_back({.kind = *kind, .record = record->second});
  return *kind != PartitionKind::Sparable || LoadSparingTable(bytes, &space_.maps().back());
}

bool LogicalVolume::LoadUpperMap(ByteView bytes, PartitionMap* map) {
  using namespace partition_map;
  if (map->kind == PartitionKind::Virtual) return LoadAllocationTable(map);
  map->metadata = LoadMetadataFile({map->base, bytes.Le32(kMetadataFile)}, FileType::Metadata);
  map->metadata_mirror =
      LoadMetadataFile({map->base, bytes.Le32(kMirrorFile)}, FileType::MetadataMirror);
  return !map->metadata.runs.empty() || !map->metadata_mirror.runs.empty();
}

// Of the copies that are intact, the one with the highest sequence number holds.
bool LogicalVolume::LoadSparingTable(ByteView bytes, PartitionMap* map) const {
  using namespace sparing_table;
  constexpr uint32_t kMaxTableBytes = kEntries + UINT16_MAX * kEntrySize;
  const Sectors& sectors = space_.sectors();
  const uint32_t size = std::min(bytes.Le32(partition_map::kTableSize), kMaxTableBytes);
  const size_t copies =
      std::min<size_t>(bytes.U8(partition_map::kTableCount), partition_map::kMaxTables);
  Bytes newest;
  for (size_t i = 0; i < copies; ++i) {
    const uint32_t sector = bytes.Le32(partition_map::kTables + i * sizeof(uint32_t));
    Bytes copy = sectors.Read(sector, static_cast<uint32_t>(sectors.CountFor(size)));
    if (IsIntactUdfDescriptor(copy) &&
        IsEntity(ByteView(copy).Sub(kEntity), entity::kSparingTable) &&
        ByteView(copy).Le32(kSequence) >= ByteView(newest).Le32(kSequence)) {
      newest = std::move(copy);
    }
  }
  map->packet_blocks = bytes.Le16(partition_map::kPacketLength);
  if (newest.empty() || map->packet_blocks == 0) return false;

  const ByteView table(newest);
  const ByteView entries = table.Sub(kEntries, table.Le16(kEntryCount) * kEntrySize);
  for (size_t at = 0; entries.Contains(at, kEntrySize); at += kEntrySize) {
    const uint32_t original = entries.Le32(at + kOriginal);
    if (original >= kFirstSpecial) continue;
    if (original % map->packet_blocks != 0) return false;
    map->spared_packets[original] = entries.Le32(at + kMapped);
  }
  return true;
}

// UDF 2.2.11: the table's entry is the last sector that was recorded.
bool LogicalVolume::LoadAllocationTable(PartitionMap* map) {
  const Sectors& sectors = space_.sectors();
  const uint64_t first = std::max<uint64_t>(map->record.start, records_.main_sequence.sector);
  for (uint64_t last : records_.track_ends) {
    int failures = 0;
    for (uint64_t sector = last; sector > first && last - sector < kTableSearchSectors; --sector) {
      Bytes block = sectors.Read(sector);
      if (block.empty() && ++failures == kTableSearchFailures) break;
      const Address address{map->base, static_cast<uint32_t>(sector - map->record.start)};
      const StoredEntry entry(std::move(block), address, sectors.AddressOf(sector));
      if (entry.is_valid() && ParseAllocationTable(entry, map)) return true;
    }
  }
  return false;
}

bool LogicalVolume::ParseAllocationTable(const StoredEntry& entry, PartitionMap* map) {
  using namespace allocation_table;
  const FileType type = entry.view().type();
  if (type != FileType::AllocationTable && type != FileType::Unspecified) return false;
  const Bytes content = space_.ReadContent(entry).value_or(Bytes());
  ByteView table(content);
  if (type == FileType::AllocationTable) {
    if (table.size() < kHeaderSize) return false;
    label_ = ReadFixedText(table.Sub(kLabel, kLabelSize));
    table = table.Sub(table.Le16(kHeaderLength));
  } else {
    const uint64_t trailer = uint64_t{table.size()} - kTrailerSize;
    if (!IsEntity(table.Sub(trailer), entity::kAllocationTable)) return false;
    table = table.Sub(0, trailer);
  }
  for (size_t at = 0; table.Contains(at, kEntrySize); at += kEntrySize) {
    map->virtual_blocks.push_back(table.Le32(at));
  }
  map->table_entry = space_.sectors().SectorAt(entry.medium_address());
  return true;
}

MetadataFile LogicalVolume::LoadMetadataFile(Address address, FileType type) const {
  const std::optional<StoredEntry> entry = space_.ReadEntry(address);
  std::vector<Allocation> allocations;
  if (!entry || entry->view().type() != type || !space_.ListAllocations(*entry, &allocations) ||
      entry->view().size() / space_.sectors().size > UINT32_MAX) {
    return {};
  }
  MetadataFile file{address};
  uint32_t first = 0;
  for (const Allocation& allocation : allocations) {
    file.runs.push_back({first, allocation});
    first += allocation.bytes / space_.sectors().size;
  }
  return file;
}

bool LogicalVolume::LoadFileSet() {
  const Bytes descriptor = space_.ReadDescriptor(file_set(), TagId::FileSet);
  root_ = ReadAllocation(ByteView(descriptor).Sub(file_set::kRoot), AllocationForm::Long).start;
  return !descriptor.empty() && root_.partition < space_.maps().size();
}

}  // namespace vorx::udf
