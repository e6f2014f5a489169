#include "modules/udf/reader/address_space.h"

#include <algorithm>
#include <set>

#include "formats/udf/descriptor_tag.h"

namespace vorx::udf {
namespace {

using fsdriver::Extent;

constexpr size_t kMaxPieces = 1 << 20;  // of one file
constexpr int kMaxIndirections = 1024;
constexpr uint64_t kMaxContentBytes = 256 << 20;

void Append(std::vector<Extent>* extents, Extent extent) {
  if (!extents->empty()) {
    Extent& last = extents->back();
    const uint64_t next = last.address == Extent::kHole ? last.address : last.address + last.length;
    if (extent.address == next) {
      last.length += extent.length;
      return;
    }
  }
  extents->push_back(extent);
}

}  // namespace

StoredEntry::StoredEntry(Bytes block, Address address, uint64_t medium_address)
    : address_(address), medium_address_(medium_address) {
  const std::optional<FileEntryView> view = FileEntryView::Parse(block);
  if (!view || view->location() != address.block) return;
  // Most of the block is unused, and a volume has an entry for every file.
  bytes_.assign(block.begin(), block.begin() + view->stored_size());
  view_ = view->MovedTo(bytes_);
}

std::optional<uint64_t> AddressSpace::FindSector(Address address, Copy copy) const {
  const std::optional<Run> run = Translate(address, copy);
  return run ? std::optional(run->sector) : std::nullopt;
}

Bytes AddressSpace::ReadDescriptor(Address address, TagId id) const {
  for (Copy copy : {Copy::Main, Copy::Mirror}) {
    const std::optional<uint64_t> sector = FindSector(address, copy);
    if (!sector) continue;
    Bytes bytes = sectors_.Read(*sector);
    if (IsDescriptor(bytes, id, address.block)) return bytes;
  }
  return {};
}

// UDF 6.6: on write-once media an entry is replaced by an indirect entry in the block after it.
std::optional<StoredEntry> AddressSpace::ReadEntry(Address address) const {
  for (int step = 0; step < kMaxIndirections; ++step) {
    std::optional<StoredEntry> entry = ReadOneEntry(address);
    if (!entry || entry->view().strategy() != file_entry::kChainedStrategy) return entry;
    const Bytes link = ReadDescriptor({address.partition, address.block + 1}, TagId::IndirectEntry);
    const Allocation next =
        ReadAllocation(ByteView(link).Sub(indirect_entry::kTarget), AllocationForm::Long);
    if (next.bytes == 0) return entry;
    address = next.start;
  }
  return std::nullopt;
}

std::optional<StoredEntry> AddressSpace::ReadOneEntry(Address address) const {
  for (Copy copy : {Copy::Main, Copy::Mirror}) {
    const std::optional<uint64_t> sector = FindSector(address, copy);
    if (!sector) continue;
    StoredEntry entry(sectors_.Read(*sector), address, sectors_.AddressOf(*sector));
    if (entry.is_valid()) return entry;
  }
  return std::nullopt;
}

bool AddressSpace::ListAllocations(const StoredEntry& entry,
                                   std::vector<Allocation>* allocations) const {
  const AllocationForm form = entry.view().form();
  if (form == AllocationForm::Embedded) return false;
  const size_t step = AllocationSize(form);
  ByteView descriptors = entry.view().descriptors();
  Bytes continuation;
  std::set<uint64_t> seen;

  for (uint64_t left = entry.view().size(); left > 0;) {
    Allocation allocation = ReadAllocation(descriptors, form, entry.address().partition);
    if (descriptors.size() < step || allocation.bytes == 0) return false;
    if (allocation.type == ExtentType::Continuation) {
      if (!seen.insert(allocation.start.Key()).second) return false;
      continuation = ReadDescriptor(allocation.start, TagId::AllocationExtent);
      const ByteView block(continuation);
      descriptors =
          block.Sub(allocation_extent::kDescriptors, block.Le32(allocation_extent::kLength));
      continue;
    }
    allocation.bytes = static_cast<uint32_t>(std::min<uint64_t>(allocation.bytes, left));
    left -= allocation.bytes;
    allocations->push_back(allocation);
    if (allocations->size() > kMaxPieces) return false;
    descriptors = descriptors.Sub(step);
  }
  return true;
}

bool AddressSpace::AppendExtents(const Allocation& allocation, Copy copy,
                                 std::vector<Extent>* extents) const {
  if (allocation.type != ExtentType::Recorded) {
    Append(extents, {Extent::kHole, allocation.bytes});
    return true;
  }
  Address next = allocation.start;
  for (uint64_t left = allocation.bytes; left > 0;) {
    const std::optional<Run> run = Translate(next, copy);
    if (!run || extents->size() > kMaxPieces) return false;
    const uint64_t bytes = std::min(left, run->count * sectors_.size);
    Append(extents, {sectors_.AddressOf(run->sector), bytes});
    next.block += static_cast<uint32_t>(run->count);
    left -= bytes;
  }
  return true;
}

bool AddressSpace::ListExtents(const StoredEntry& entry, Copy copy,
                               std::vector<Extent>* extents) const {
  const FileEntryView& view = entry.view();
  if (view.form() == AllocationForm::Embedded) {
    extents->push_back({entry.medium_address() + view.descriptors_offset(), view.size()});
    return true;
  }
  std::vector<Allocation> allocations;
  if (!ListAllocations(entry, &allocations)) return false;
  // Descriptors that name the same blocks again and again would take any time to translate.
  uint64_t recorded_bytes = 0;
  for (const Allocation& allocation : allocations) {
    if (!AppendExtents(allocation, copy, extents)) return false;
    const bool is_direct = allocation.type != ExtentType::Recorded ||
                           maps_[allocation.start.partition].kind == PartitionKind::Physical;
    if (!is_direct) recorded_bytes += allocation.bytes;
    if (recorded_bytes > sectors_.medium->size()) return false;
  }
  return true;
}

std::optional<Bytes> AddressSpace::ReadContent(const StoredEntry& entry, Copy copy) const {
  const FileEntryView& view = entry.view();
  if (view.form() == AllocationForm::Embedded) {
    const ByteView data = view.descriptors().Sub(0, view.size());
    return Bytes(data.begin(), data.end());
  }
  std::vector<Extent> extents;
  return ListExtents(entry, copy, &extents) ? ReadExtents(extents) : std::nullopt;
}

std::optional<Bytes> AddressSpace::ReadExtents(const std::vector<Extent>& extents) const {
  uint64_t size = 0;
  for (const Extent& extent : extents) size += extent.length;
  if (size > std::min(kMaxContentBytes, sectors_.medium->size())) return std::nullopt;
  Bytes content(static_cast<size_t>(size));
  std::span<uint8_t> rest(content);
  for (const Extent& extent : extents) {
    const std::span<uint8_t> part = rest.first(static_cast<size_t>(extent.length));
    if (extent.address != Extent::kHole && !sectors_.medium->Read(extent.address, part)) {
      return std::nullopt;
    }
    rest = rest.subspan(part.size());
  }
  return content;
}

std::optional<AddressSpace::Run> AddressSpace::Translate(Address address, Copy copy) const {
  if (address.partition >= maps_.size()) return std::nullopt;
  const PartitionMap& map = maps_[address.partition];
  if (map.kind == PartitionKind::Metadata) return TranslateMetadata(map, address.block, copy);
  if (copy == Copy::Mirror) return std::nullopt;
  if (map.kind != PartitionKind::Virtual) return TranslateRecorded(map, address.block);

  if (address.block >= map.virtual_blocks.size()) return std::nullopt;
  std::optional<Run> run = TranslateRecorded(maps_[map.base], map.virtual_blocks[address.block]);
  if (run) run->count = 1;
  return run;
}

std::optional<AddressSpace::Run> AddressSpace::TranslateMetadata(const PartitionMap& map,
                                                                 uint32_t block, Copy copy) const {
  const auto& runs = (copy == Copy::Main ? map.metadata : map.metadata_mirror).runs;
  const auto after = std::ranges::upper_bound(runs, block, {}, &MetadataFile::Run::first);
  if (after == runs.begin()) return std::nullopt;
  const auto& [first, allocation] = after[-1];
  const uint64_t offset = block - first;
  const uint64_t count = allocation.bytes / sectors_.size;
  if (offset >= count || allocation.type != ExtentType::Recorded) return std::nullopt;
  std::optional<Run> run = TranslateRecorded(maps_[map.base], allocation.start.block + offset);
  if (run) run->count = std::min(run->count, count - offset);
  return run;
}

std::optional<AddressSpace::Run> AddressSpace::TranslateRecorded(const PartitionMap& map,
                                                                 uint64_t block) {
  if (block >= map.record.length) return std::nullopt;
  Run run{map.record.start + block, map.record.length - block};
  if (map.spared_packets.empty()) return run;

  const uint64_t in_packet = block % map.packet_blocks;
  const auto spared = map.spared_packets.lower_bound(static_cast<uint32_t>(block - in_packet));
  if (spared == map.spared_packets.end()) return run;
  if (spared->first > block) return Run{run.sector, std::min(run.count, spared->first - block)};
  return Run{spared->second + in_packet, std::min(run.count, map.packet_blocks - in_packet)};
}

}  // namespace vorx::udf
