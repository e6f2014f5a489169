#include "modules/udf/reader/volume_editor.h"

#include <algorithm>
#include <bit>

#include "formats/udf/descriptor_tag.h"

namespace vorx::udf {
namespace {

// The closing anchors lie 257 blocks and 1 block before the end (ECMA-167 3/8.4.2.1), in whole
// units of 32 blocks, as the engine's own volumes keep them.
constexpr uint32_t kUnitBlocks = 32;
constexpr uint32_t kClosingBlocks =
    (kUdfAnchorBlock + 1 + kUnitBlocks - 1) / kUnitBlocks * kUnitBlocks;

uint64_t RoundUpToUnit(uint64_t blocks) {
  return (blocks + kUnitBlocks - 1) / kUnitBlocks * kUnitBlocks;
}

bool IsSet(ByteView bits, uint64_t block) {
  return block / 8 < bits.size() && (bits.U8(static_cast<size_t>(block / 8)) >> block % 8 & 1) != 0;
}

void Mark(std::vector<uint8_t>& bits, uint64_t first, uint64_t end, bool free) {
  for (uint64_t block = first; block < end && block / 8 < bits.size(); ++block) {
    uint8_t& byte = bits[static_cast<size_t>(block / 8)];
    byte = static_cast<uint8_t>((byte & ~(1u << block % 8)) | uint32_t{free} << block % 8);
  }
}

uint32_t CountFree(ByteView bits, uint32_t length) {
  uint32_t count = 0;
  for (uint32_t block = 0; block < length; ++block) count += IsSet(bits, block);
  return count;
}

const file_entry::Layout& LayoutOf(ByteView entry) {
  return TagId(ReadUdfTag(entry).identifier) == TagId::ExtendedFileEntry ? file_entry::kExtended
                                                                         : file_entry::kPlain;
}

// Seals a descriptor whose CRC covers `covered` bytes after its tag, keeping the tag's fields.
void Reseal(std::span<uint8_t> descriptor, size_t covered, uint32_t location) {
  UdfTagFields fields = ReadUdfTag(descriptor);
  fields.location = location;
  WriteUdfTag(descriptor.first(kUdfTagSize + covered), fields);
}

}  // namespace

std::unique_ptr<VolumeEditor> VolumeEditor::Open(const LogicalVolume& volume) {
  const std::vector<PartitionMap>& maps = volume.space().maps();
  const bool plain = maps.size() == 1 && maps.front().kind == PartitionKind::Physical &&
                     volume.root().partition == 0 &&
                     ByteView(volume.records().logical_volume).Le32(logical_volume::kBlockSize) ==
                         volume.space().sectors().size;
  return plain ? std::make_unique<VolumeEditor>(volume) : nullptr;
}

VolumeEditor::VolumeEditor(const LogicalVolume& volume)
    : volume_(volume),
      sectors_(volume.space().sectors()),
      partition_start_(volume.data_partition().start),
      partition_length_(volume.data_partition().length),
      bitmap_(volume.data_partition().unallocated_bitmap) {
  if (bitmap_.bytes > 0) bits_ = volume.ReadBitmap(bitmap_);
}

FSResult VolumeEditor::WriteAllocations(StoredEntry& entry,
                                        const std::vector<VorxUDFDataExtent>& extents) {
  const FileEntryView& view = entry.view();
  const AllocationForm form = view.form();
  if (form != AllocationForm::Short && form != AllocationForm::Long) return FSResult::NotSupported;
  const file_entry::Layout& layout = LayoutOf(entry.bytes());
  const size_t at = view.descriptors_offset();
  const size_t step = AllocationSize(form);
  if (at + extents.size() * step > sectors_.size) return FSResult::NotSupported;

  Bytes block(sectors_.size, 0);
  std::ranges::copy(entry.bytes().Sub(0, at), block.begin());
  uint64_t recorded = 0;
  for (size_t index = 0; index < extents.size(); ++index) {
    const VorxUDFDataExtent& extent = extents[index];
    const bool hole = extent.flags & VorxUDFDataExtent::kHole;
    if (extent.flags & VorxUDFDataExtent::kEmbedded || extent.length > Allocation::kMaxBytes ||
        (!hole && extent.first_block + sectors_.CountFor(extent.length) > partition_length_)) {
      return FSResult::NotSupported;
    }
    const Allocation allocation{
        .start = {map_index_, hole ? 0 : static_cast<uint32_t>(extent.first_block)},
        .bytes = static_cast<uint32_t>(extent.length),
        .type = hole ? ExtentType::Unallocated : ExtentType::Recorded};
    WriteAllocation(&block[at + index * step], form, allocation);
    if (!hole) recorded += sectors_.CountFor(extent.length);
  }
  const size_t size = at + extents.size() * step;
  WriteLittleEndian32(&block[layout.descriptors_length], static_cast<uint32_t>(size - at));
  WriteLittleEndian64(&block[layout.recorded_blocks], recorded);
  Reseal(block, size - kUdfTagSize, entry.address().block);

  const uint64_t sector = sectors_.SectorAt(entry.medium_address());
  if (const FSResult written = WriteSector(sector, block); written != FSResult::Ok) return written;
  StoredEntry changed(std::move(block), entry.address(), entry.medium_address());
  if (!changed.is_valid()) return FSResult::WriteFailed;
  entry = std::move(changed);
  return FSResult::Ok;
}

FSResult VolumeEditor::SetSpaceBitmap(ByteView bits) {
  if (bits_.empty() || bits.size() != bits_.size()) return FSResult::NotSupported;
  if (const FSResult written = WriteBitmap(bitmap_.start.block, bits, partition_length_);
      written != FSResult::Ok)
    return written;
  if (const FSResult written =
          RewriteIntegrity(CountFree(bits, partition_length_), partition_length_);
      written != FSResult::Ok)
    return written;
  if (!sectors_.medium->Flush()) return FSResult::WriteFailed;
  bits_.assign(bits.begin(), bits.end());
  return FSResult::Ok;
}

FSResult VolumeEditor::Grow() {
  const uint64_t track_end = TrackEndSector();
  if (track_end < kClosingBlocks || track_end - kClosingBlocks <= partition_start_)
    return FSResult::Ok;
  const uint64_t new_end = track_end - kClosingBlocks;
  const uint64_t length64 = new_end - partition_start_;
  if (length64 <= partition_length_) return FSResult::Ok;
  if (length64 > UINT32_MAX) return FSResult::NotSupported;
  const auto length = static_cast<uint32_t>(length64);

  // Behind everything recorded, so that the bitmap overwrites nothing of the volume's.
  const uint64_t bitmap_first = RoundUpToUnit(RecordedEnd());
  const uint64_t bitmap_bytes = space_bitmap::kBits + (length64 + 7) / 8;
  const uint64_t bitmap_blocks = sectors_.CountFor(bitmap_bytes);
  if (bitmap_first < partition_start_ || bitmap_first + bitmap_blocks > new_end)
    return FSResult::NotSupported;

  std::vector<uint8_t> bits(static_cast<size_t>(bitmap_bytes - space_bitmap::kBits), 0);
  for (uint32_t block = 0; block < partition_length_; ++block) {
    if (IsSet(bits_, block)) Mark(bits, block, block + 1, true);
  }
  Mark(bits, partition_length_, length, true);
  const uint64_t bitmap_in_partition = bitmap_first - partition_start_;
  Mark(bits, bitmap_in_partition, bitmap_in_partition + bitmap_blocks, false);
  MarkStructuresUsed(bits, length);

  const Allocation bitmap{.start = {map_index_, static_cast<uint32_t>(bitmap_in_partition)},
                          .bytes = static_cast<uint32_t>(bitmap_bytes)};
  // Each step stops the others, so that no descriptor points at a bitmap that was not written.
  FSResult result = WriteBitmap(bitmap.start.block, bits, length);
  if (result == FSResult::Ok) result = RewritePartitionDescriptors(length, bitmap);
  if (result == FSResult::Ok) result = RewriteIntegrity(CountFree(bits, length), length);
  const uint64_t reserve = new_end;
  if (result == FSResult::Ok) result = CopyMainSequence(reserve);
  if (result == FSResult::Ok) result = WriteAnchors(track_end, reserve);
  if (result == FSResult::Ok && !sectors_.medium->Flush()) result = FSResult::WriteFailed;
  if (result != FSResult::Ok) {
    // Which bitmap the descriptors now name is unknown: it is not set again.
    bits_.clear();
    return result;
  }
  partition_length_ = length;
  reserve_sequence_ = {static_cast<uint32_t>(reserve), volume_.records().main_sequence.bytes};
  bitmap_ = bitmap;
  bits_ = std::move(bits);
  return FSResult::Ok;
}

void VolumeEditor::Update(UdfVolumeFacts* facts) const {
  facts->partition_length = partition_length_;
  if (reserve_sequence_.bytes > 0 && facts->descriptors.size() > 1) {
    facts->descriptors[1] = {sectors_.OnMedium(reserve_sequence_.sector),
                             sectors_.CountFor(reserve_sequence_.bytes)};
  }
  if (facts->partitions.empty() || bits_.empty()) return;
  UdfVolumeFacts::Bitmap& space = facts->partitions.front().space;
  space.bytes = bits_;
  space.extents = {{sectors_.OnMedium(partition_start_ + bitmap_.start.block),
                    sectors_.CountFor(bitmap_.bytes)}};
}

uint64_t VolumeEditor::TrackEndSector() const {
  return sectors_.SectorAt(sectors_.medium->track().end);
}

// The end of the partition and of the descriptor sequences, whichever lies last.
uint64_t VolumeEditor::RecordedEnd() const {
  const VolumeRecords& records = volume_.records();
  uint64_t end = uint64_t{partition_start_} + partition_length_;
  for (const SectorRun run : {records.main_sequence, records.reserve_sequence}) {
    end = std::max(end, run.sector + sectors_.CountFor(run.bytes));
  }
  return end;
}

// The descriptor sequences may lie in what the partition takes in.
void VolumeEditor::MarkStructuresUsed(std::vector<uint8_t>& bits, uint32_t length) const {
  const VolumeRecords& records = volume_.records();
  for (const SectorRun run : {records.main_sequence, records.reserve_sequence}) {
    const uint64_t first = std::max<uint64_t>(run.sector, partition_start_);
    const uint64_t end = std::min<uint64_t>(run.sector + sectors_.CountFor(run.bytes),
                                            uint64_t{partition_start_} + length);
    if (first < end) Mark(bits, first - partition_start_, end - partition_start_, false);
  }
}

FSResult VolumeEditor::WriteSector(uint64_t sector, ByteView bytes) const {
  return sectors_.medium->Write(sectors_.AddressOf(sector), bytes) ? FSResult::Ok
                                                                   : FSResult::WriteFailed;
}

// UDF 2.3.8.1: the CRC of a space bitmap covers its header only.
FSResult VolumeEditor::WriteBitmap(uint32_t first_block, ByteView bits, uint32_t blocks) const {
  const UdfTagFields own = ReadUdfTag(volume_.records().logical_volume);
  Bytes descriptor(sectors_.CountFor(space_bitmap::kBits + bits.size()) * sectors_.size, 0);
  WriteLittleEndian32(&descriptor[space_bitmap::kBitCount], blocks);
  WriteLittleEndian32(&descriptor[space_bitmap::kByteCount], static_cast<uint32_t>(bits.size()));
  std::ranges::copy(bits, descriptor.begin() + space_bitmap::kBits);
  WriteUdfTag(std::span(descriptor).first(space_bitmap::kBits),
              {.identifier = static_cast<uint16_t>(TagId::SpaceBitmap),
               .version = own.version,
               .serial_number = own.serial_number,
               .location = first_block});
  return WriteSector(partition_start_ + first_block, descriptor);
}

FSResult VolumeEditor::RewritePartitionDescriptors(uint32_t length,
                                                   const Allocation& bitmap) const {
  const VolumeRecords& records = volume_.records();
  bool found = false;
  for (const SectorRun run : {records.main_sequence, records.reserve_sequence}) {
    for (uint64_t sector = run.sector; sector < run.sector + sectors_.CountFor(run.bytes);
         ++sector) {
      Bytes block = sectors_.Read(sector);
      if (block.empty()) return FSResult::ReadFailed;
      const ByteView view(block);
      if (TagId(ReadUdfTag(view).identifier) != TagId::Partition ||
          view.Le32(partition::kStart) != partition_start_) {
        continue;
      }
      WriteLittleEndian32(&block[partition::kLength], length);
      WriteAllocation(&block[partition::kUnallocatedBitmap], AllocationForm::Short, bitmap);
      Reseal(block, kDescriptorSize - kUdfTagSize, static_cast<uint32_t>(sector));
      if (const FSResult written = WriteSector(sector, block); written != FSResult::Ok)
        return written;
      found = true;
    }
  }
  return found ? FSResult::Ok : FSResult::NotSupported;
}

FSResult VolumeEditor::RewriteIntegrity(uint32_t free_blocks, uint32_t length) const {
  const ByteView recorded(volume_.records().integrity);
  if (recorded.empty()) return FSResult::Ok;
  const uint32_t sector = ReadUdfTag(recorded).location;
  Bytes block = sectors_.Read(sector);
  const ByteView view(block);
  if (block.empty() || TagId(ReadUdfTag(view).identifier) != TagId::Integrity)
    return FSResult::ReadFailed;
  const uint32_t partitions = view.Le32(integrity::kPartitionCount);
  const uint64_t size =
      integrity::kTables + uint64_t{partitions} * 8 + view.Le32(integrity::kUseLength);
  if (map_index_ >= partitions || size > block.size()) return FSResult::NotSupported;
  WriteLittleEndian32(&block[integrity::kTables + map_index_ * 4u], free_blocks);
  WriteLittleEndian32(&block[integrity::kTables + (partitions + map_index_) * 4u], length);
  Reseal(block, static_cast<size_t>(size) - kUdfTagSize, sector);
  return WriteSector(sector, block);
}

// The reserve sequence goes behind the partition, where the engine's own volumes have it.
FSResult VolumeEditor::CopyMainSequence(uint64_t first) const {
  const SectorRun main = volume_.records().main_sequence;
  for (uint64_t index = 0; index < sectors_.CountFor(main.bytes); ++index) {
    Bytes block = sectors_.Read(main.sector + index);
    if (block.empty()) return FSResult::ReadFailed;
    if (ReadUdfTag(block).identifier != 0) {
      Reseal(block, ByteView(block).Le16(kTagCrcLength), static_cast<uint32_t>(first + index));
    }
    if (const FSResult written = WriteSector(first + index, block); written != FSResult::Ok)
      return written;
  }
  return FSResult::Ok;
}

// The closing anchors first: until the first anchor changes, it names the old reserve sequence.
FSResult VolumeEditor::WriteAnchors(uint64_t track_end, uint64_t reserve) const {
  Bytes anchor = sectors_.Read(kUdfAnchorBlock);
  if (anchor.empty() || TagId(ReadUdfTag(anchor).identifier) != TagId::Anchor)
    return FSResult::ReadFailed;
  WriteSectorRun(&anchor[anchor::kReserveSequence],
                 {static_cast<uint32_t>(reserve), volume_.records().main_sequence.bytes});
  for (const uint64_t sector :
       {track_end - 1 - kUdfAnchorBlock, track_end - 1, uint64_t{kUdfAnchorBlock}}) {
    Reseal(anchor, kUdfAnchorSize - kUdfTagSize, static_cast<uint32_t>(sector));
    if (const FSResult written = WriteSector(sector, anchor); written != FSResult::Ok)
      return written;
  }
  return FSResult::Ok;
}

}  // namespace vorx::udf
