/*
 * Writes the blocks that let a reader find and mount the volume: the recognition identifiers, the
 * anchors, the descriptor sequences, the integrity sequence and the sparing table. The caller
 * picks a block by index or location, and the layout, the options and the file structure supply
 * the values. Fields left at zero are not written, so a block has to arrive zeroed. Descriptors
 * are sealed as the last step, because a tag can carry a CRC of the bytes behind it. The partition
 * maps tie several methods together: their number and order must agree between the logical volume
 * and integrity descriptors.
 */
#include "modules/udf/writer/volume_descriptors.h"

#include <algorithm>

#include "formats/udf/descriptor_tag.h"
#include "platform/flags.h"

namespace vorx::udf {
namespace {

constexpr uint16_t kOnlyVolume = 1;
// The partition descriptor and the partition maps both write this number; a map finds its
// partition by it, so the two must stay equal.
constexpr uint16_t kPartitionNumber = 0;

// The position in this list is both the block's index within the sequence and the sequence number
// written to it, so reordering changes both.
constexpr TagId kSequence[] = {TagId::PrimaryVolume, TagId::ImplementationUse, TagId::Partition,
                               TagId::LogicalVolume, TagId::UnallocatedSpace,  TagId::Terminator};

// Drops the upper 32 bits without a check, so the values passed in have to fit.
uint32_t Narrow(uint64_t blocks) { return static_cast<uint32_t>(blocks); }

// The address stays in blocks but the length becomes bytes: with blocks of 2048 bytes, a run of 16
// gives 32768.
SectorRun ToSectorRun(const BlockRun& run) {
  return {Narrow(run.first), Narrow(run.count * kBlockSize)};
}

std::u16string ToHex(uint32_t value) {
  std::u16string text;
  // The shift binds tighter than the mask, so each pass takes one digit, the highest first.
  // Leading zeros are kept, which makes the result eight characters for any value: 0x1A2B gives
  // 00001a2b.
  for (int shift = 28; shift >= 0; shift -= 4) text += u"0123456789abcdef"[value >> shift & 0xF];
  return text;
}

// UDF 2.2.2.5: sixteen characters that tell volumes apart, the first eight being a time.
std::u16string MakeSetIdentifier(const VolumeOptions& options, const VolumeLayout& layout) {
  const std::string label = EncodeText(options.label);
  const uint32_t label_hash =
      UdfCrc(ByteView(reinterpret_cast<const uint8_t*>(label.data()), label.size()));
  // The shift comes before the exclusive or, so the label's hash lands in the upper half and is
  // mixed with the upper bits of the volume's end. A hash of 0x1234 and an end of 0x56789 give
  // 12316789.
  return ToHex(static_cast<uint32_t>(options.recorded.GetTime64())) +
         ToHex(label_hash << 16 ^ Narrow(layout.end)) + options.label;
}

}  // namespace

void VolumeDescriptors::FillRecognition(uint32_t index, Block block) const {
  // The index is not checked, so it must be below kRecognitionBlocks. These blocks have no
  // descriptor tag, hence no Seal.
  const std::string_view identifiers[VolumeLayout::kRecognitionBlocks] = {
      "BEA01", options_.revision >= Revision::V200 ? "NSR03" : "NSR02", "TEA01"};
  std::ranges::copy(identifiers[index], &block[recognition::kIdentifier]);
  block[recognition::kVersion] = 1;
}

void VolumeDescriptors::FillAnchor(uint32_t location, Block block) const {
  BlockRun main = layout_.main_sequence;
  // Only the anchor at this block is pointed at the shared sequence, and only when there is one.
  // Just the start is replaced; the length remains that of the main sequence.
  if (location == kUdfAnchorBlock && layout_.shared_sequence.count > 0) {
    main.first = layout_.shared_sequence.first;
  }
  WriteSectorRun(&block[anchor::kMainSequence], ToSectorRun(main));
  WriteSectorRun(&block[anchor::kReserveSequence], ToSectorRun(layout_.reserve_sequence));
  writer_.Seal(block.first(kDescriptorSize), TagId::Anchor, location);
}

void VolumeDescriptors::FillSequence(uint32_t index, uint32_t location, Block block) const {
  if (index >= std::size(kSequence)) return;
  const TagId id = kSequence[index];
  size_t size = kDescriptorSize;
  switch (id) {
    case TagId::PrimaryVolume: size = WritePrimaryVolume(block); break;
    case TagId::ImplementationUse: size = WriteVolumeInfo(block); break;
    case TagId::Partition: size = WritePartition(block); break;
    case TagId::LogicalVolume: size = WriteLogicalVolume(block); break;
    // No fields are filled in, so the zeroed body states that there are no unallocated extents.
    // The sequence number is still added below.
    case TagId::UnallocatedSpace: size = unallocated_space::kSize; break;
    default: break;
  }
  // A terminator has no sequence number field, so its body is left untouched.
  if (id != TagId::Terminator) WriteLittleEndian32(&block[kSequenceNumber], index);
  writer_.Seal(block.first(size), id, location);
}

void VolumeDescriptors::FillIntegrity(uint32_t index, uint32_t free_blocks, Block block) const {
  using namespace integrity;
  const uint32_t location = Narrow(layout_.integrity_sequence.first) + index;
  // The second block ends the sequence. Control then falls to the next check, which returns for
  // this index and for any later one, leaving later blocks unsealed.
  if (index == 1) writer_.Seal(block.first(kDescriptorSize), TagId::Terminator, location);
  if (index != 0) return;

  WriteTimestamp(&block[kRecorded], options_.recorded);
  // UDF 6.11.2: with a virtual partition it stays open, and the allocation table closes the volume.
  const bool is_virtual = options_.partition == PartitionKind::Virtual;
  WriteLittleEndian32(&block[kType], is_virtual ? kOpen : kClosed);
  WriteLittleEndian64(&block[kNextUniqueId], files_.next_unique_id());
  WriteLittleEndian32(&block[kPartitionCount], MapCount());
  WriteLittleEndian32(&block[kUseLength], kUseSize);

  // Unsigned, so the space laid out for the file structure must be no smaller than what it uses,
  // or the difference wraps.
  const uint64_t unused_metadata = layout_.file_structure.count - files_.block_count();
  const uint64_t free_table[] = {free_blocks, options_.HasSpaceBitmap() ? unused_metadata : 0};
  const uint64_t size_table[] = {layout_.partition.count, layout_.file_structure.count};
  size_t at = kTables;
  // All free counts come first, then all sizes, each in the order of the maps. One map takes 8
  // bytes; two take 16, as free 0, free 1, size 0, size 1. What follows starts where the tables
  // end, so its offset depends on the number of maps.
  for (const uint64_t* table : {free_table, size_table}) {
    for (uint32_t map = 0; map < MapCount(); ++map, at += sizeof(uint32_t)) {
      WriteLittleEndian32(&block[at], Narrow(table[map]));
    }
  }
  DescriptorWriter::WriteImplementation(&block[at]);
  WriteCounts(&block[at + kUseCounts]);
  writer_.Seal(block.first(at + kUseSize), TagId::Integrity, location);
}

void VolumeDescriptors::FillSparingTable(uint32_t location, Block block) const {
  using namespace sparing_table;
  WriteEntity(&block[kEntity], entity::kSparingTable, options_.revision);
  const size_t size = SparingTableBytes();
  WriteLittleEndian16(&block[kEntryCount], static_cast<uint16_t>((size - kEntries) / kEntrySize));
  uint32_t packet = Narrow(layout_.spare_packets.first);
  // Each spare packet gets one entry, marked as not yet in use. With a first packet at block 1000
  // and packets of 32 blocks, the mapped addresses are 1000, 1032, 1064 and so on, counted from
  // the start of the disc.
  for (size_t at = kEntries; at < size; at += kEntrySize, packet += options_.packet_blocks) {
    WriteLittleEndian32(&block[at + kOriginal], kAvailable);
    WriteLittleEndian32(&block[at + kMapped], packet);
  }
  writer_.Seal(block.first(size), TagId::SparingTable, location);
}

void VolumeDescriptors::WriteCounts(uint8_t* field) const {
  using namespace counts;
  WriteLittleEndian32(field + kFiles, files_.file_count());
  WriteLittleEndian32(field + kFolders, files_.folder_count());
  // UDF 2.2.6.4: a reader of 2.50 can read every volume of 2.60.
  WriteLittleEndian16(field + kMinReadRevision,
                      ToNumber(std::min(options_.revision, Revision::V250)));
  WriteLittleEndian16(field + kMinWriteRevision, ToNumber(options_.revision));
  WriteLittleEndian16(field + kMaxWriteRevision, ToNumber(options_.revision));
}

size_t VolumeDescriptors::WritePrimaryVolume(Block block) const {
  using namespace primary_volume;
  constexpr uint16_t kSingleVolumeLevel = 2;
  WriteFixedText(&block[kIdentifier], kIdentifierSize, options_.label);
  WriteLittleEndian16(&block[kVolumeNumber], kOnlyVolume);
  WriteLittleEndian16(&block[kMaxVolumeNumber], kOnlyVolume);
  WriteLittleEndian16(&block[kInterchangeLevel], kSingleVolumeLevel);
  WriteLittleEndian16(&block[kMaxInterchangeLevel], kSingleVolumeLevel);
  WriteLittleEndian32(&block[kCharacterSets], 1);
  WriteLittleEndian32(&block[kMaxCharacterSets], 1);
  WriteFixedText(&block[kSetIdentifier], kSetIdentifierSize, MakeSetIdentifier(options_, layout_));
  WriteCharacterSet(&block[kCharacterSet]);
  WriteCharacterSet(&block[kExplanatoryCharacterSet]);
  DescriptorWriter::WriteImplementation(&block[kApplication]);
  WriteTimestamp(&block[kRecorded], options_.recorded);
  DescriptorWriter::WriteImplementation(&block[kImplementation]);
  return kDescriptorSize;
}

size_t VolumeDescriptors::WriteVolumeInfo(Block block) const {
  using namespace volume_info;
  WriteEntity(&block[kEntity], entity::kVolumeInfo, options_.revision);
  WriteCharacterSet(&block[kCharacterSet]);
  // The primary and logical volume descriptors take their label from the same option, so the three
  // agree.
  WriteFixedText(&block[kLabel], kLabelSize, options_.label);
  DescriptorWriter::WriteImplementation(&block[kImplementation]);
  return kDescriptorSize;
}

size_t VolumeDescriptors::WritePartition(Block block) const {
  using namespace partition;
  WriteLittleEndian16(&block[kFlags], kAllocated);
  WriteLittleEndian16(&block[kNumber], kPartitionNumber);
  WriteEntity(&block[kContents], options_.revision >= Revision::V200 ? "+NSR03" : "+NSR02");
  if (options_.HasSpaceBitmap()) {
    // The bitmap's address counts from the partition's start, unlike kStart below, which counts
    // from the start of the disc. Its length is in bytes. Without a bitmap the field stays zero.
    WriteAllocation(&block[kUnallocatedBitmap], AllocationForm::Short,
                    {{.block = InPartition(layout_.space_bitmap)},
                     Narrow(SpaceBitmapBytes(layout_.partition.count))});
  }
  WriteLittleEndian32(&block[kAccessType], ToNumber(options_.GetAccessType()));
  WriteLittleEndian32(&block[kStart], Narrow(layout_.partition.first));
  WriteLittleEndian32(&block[kLength], Narrow(layout_.partition.count));
  DescriptorWriter::WriteImplementation(&block[kImplementation]);
  return kDescriptorSize;
}

size_t VolumeDescriptors::WriteLogicalVolume(Block block) const {
  using namespace logical_volume;
  WriteCharacterSet(&block[kCharacterSet]);
  WriteFixedText(&block[kLabel], kLabelSize, options_.label);
  // The first name is the field's offset and the second its value. Both are qualified because the
  // using directive makes the bare name ambiguous.
  WriteLittleEndian32(&block[logical_volume::kBlockSize], udf::kBlockSize);
  writer_.WriteDomain(&block[kDomain]);
  WriteAllocation(&block[kFileSet], AllocationForm::Long, files_.GetFileSet());
  DescriptorWriter::WriteImplementation(&block[kImplementation]);
  WriteSectorRun(&block[kIntegritySequence], ToSectorRun(layout_.integrity_sequence));

  // The physical map comes first and so is partition reference 0; the upper map, if any, is 1. The
  // descriptor's size depends on them, so the end is returned for sealing.
  size_t end = kMaps + WritePhysicalMap(&block[kMaps]);
  if (MapCount() > 1) end += WriteUpperMap(&block[end]);
  WriteLittleEndian32(&block[kMapBytes], Narrow(end - kMaps));
  WriteLittleEndian32(&block[kMapCount], MapCount());
  return end;
}

size_t VolumeDescriptors::WritePhysicalMap(uint8_t* map) const {
  using namespace partition_map;
  if (options_.partition != PartitionKind::Sparable) {
    map[kType] = kPlainType;
    map[kLength] = kPlainSize;
    WriteLittleEndian16(map + kPlainVolume, kOnlyVolume);
    WriteLittleEndian16(map + kPlainPartition, kPartitionNumber);
    return kPlainSize;
  }
  WriteLittleEndian16(map + kPacketLength, options_.packet_blocks);
  WriteLittleEndian32(map + kTableSize, SparingTableBytes());
  for (const BlockRun& table : layout_.sparing_tables) {
    // The count in the map doubles as the loop's index, so it must start at zero. The first table
    // goes to kTables and leaves the count at 1, the second goes 4 bytes further.
    WriteLittleEndian32(map + kTables + map[kTableCount]++ * sizeof(uint32_t), Narrow(table.first));
  }
  return WriteNamedMap(map, entity::kSparablePartition);
}

size_t VolumeDescriptors::WriteUpperMap(uint8_t* map) const {
  using namespace partition_map;
  // Called only when there are two maps, so without a metadata partition it must be a virtual one,
  // which needs no fields beyond the common ones.
  if (!options_.HasMetadataPartition()) return WriteNamedMap(map, entity::kVirtualPartition);
  WriteLittleEndian32(map + kMetadataFile, InPartition(layout_.metadata_entry));
  WriteLittleEndian32(map + kMirrorFile, InPartition(layout_.mirror_entry));
  WriteLittleEndian32(map + kBitmapFile, options_.HasSpaceBitmap()
                                             ? InPartition(layout_.metadata_bitmap_entry)
                                             : kNoFile);
  WriteLittleEndian32(map + kAllocationUnit, VolumeLayout::kUnitBlocks);
  WriteLittleEndian16(map + kAlignmentUnit, VolumeLayout::kUnitBlocks);
  map[kFlags] = kMirrorIsCopy;
  return WriteNamedMap(map, entity::kMetadataPartition);
}

// Writes the part that sparable, virtual and metadata maps share. Their own fields lie elsewhere
// in the map and are written by the callers beforehand.
size_t VolumeDescriptors::WriteNamedMap(uint8_t* map, std::string_view name) const {
  using namespace partition_map;
  map[kType] = kNamedType;
  map[kLength] = kNamedSize;
  WriteEntity(map + kEntity, name, options_.revision);
  WriteLittleEndian16(map + kVolume, kOnlyVolume);
  WriteLittleEndian16(map + kPartition, kPartitionNumber);
  return kNamedSize;
}

// A virtual or metadata partition lies on top of the physical one and adds a second map.
uint32_t VolumeDescriptors::MapCount() const {
  return options_.partition == PartitionKind::Virtual || options_.HasMetadataPartition() ? 2 : 1;
}

uint32_t VolumeDescriptors::SparingTableBytes() const {
  // Whole packets only: 100 blocks in packets of 32 give 3 entries. The packet size must not be
  // zero.
  const uint64_t packets = layout_.spare_packets.count / options_.packet_blocks;
  return Narrow(sparing_table::kEntries + packets * sparing_table::kEntrySize);
}

uint32_t VolumeDescriptors::InPartition(const BlockRun& run) const {
  // The run must not start before the partition, or the result wraps. A run at block 300 in a
  // partition that starts at 272 gives 28.
  return Narrow(run.first - layout_.partition.first);
}

}  // namespace vorx::udf
