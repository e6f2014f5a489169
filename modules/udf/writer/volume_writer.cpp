/*
 * Turns a volume layout into regions: runs of blocks, each with a function that fills one block on
 * demand. The constructor needs the size of the file structure to lay out the head, and only then
 * can tell the file structure where it lies. Finish() lays out the tail and collects the regions.
 * The bitmaps and the allocation table are made at once, so the tree's runs must have their blocks
 * by then. The other contents are made when a region is filled, from the writer's members.
 */
#include "modules/udf/writer/volume_writer.h"

#include <algorithm>
#include <bit>

#include "formats/udf/descriptor_tag.h"

namespace vorx::udf {
namespace {

// Extents of the metadata file are whole allocation units long (UDF 2.2.13.1).
constexpr uint32_t kUnitBytes = VolumeLayout::kUnitBlocks * kBlockSize;
// The division drops the remainder, so an extent at the limit still ends on a unit: a limit of
// 200000 bytes would give 196608, three units of 65536.
constexpr uint32_t kMaxUnitExtentBytes = Allocation::kMaxBytes / kUnitBytes * kUnitBytes;

// The function owns the bytes, so the region does not depend on the vector it was made from.
// Copying the region copies them as well.
Region BytesRegion(BlockRun blocks, std::vector<uint8_t> bytes) {
  return {blocks, [bytes = std::move(bytes)](uint32_t index, Block block) {
            std::ranges::copy(ByteView(bytes).Sub(uint64_t{index} * kBlockSize, kBlockSize),
                              block.begin());
          }};
}

// A space bitmap descriptor, whose blocks are at first all in use.
class SpaceBitmap {
 public:
  // The vector starts out as zeros, and a zero bit means a block in use.
  explicit SpaceBitmap(uint64_t blocks) : bytes_(static_cast<size_t>(SpaceBitmapBytes(blocks))) {
    WriteLittleEndian<4>(&bytes_[space_bitmap::kBitCount], blocks);
    // Counts the bits' bytes alone, without the header in front of them.
    WriteLittleEndian<4>(&bytes_[space_bitmap::kByteCount], bytes_.size() - space_bitmap::kBits);
  }

  // Takes blocks from `first` up to but not including `end`, counted from the start of what the
  // bitmap maps. An empty range changes nothing.
  void Mark(uint64_t first, uint64_t end, bool free) {
    for (uint64_t block = first; block < end; ++block) {
      uint8_t& bits = bytes_[space_bitmap::kBits + static_cast<size_t>(block / 8)];
      // Clears the bit, then sets it if the block is free. Lower blocks have lower bits: block 10
      // is bit 2 of byte 1.
      bits = static_cast<uint8_t>((bits & ~(1 << block % 8)) | free << block % 8);
    }
  }

  // Unused bits at the end of the last byte must stay zero, or they would count as free blocks.
  // The callers therefore mark nothing beyond the mapped blocks.
  uint32_t CountFree() const {
    uint32_t count = 0;
    for (uint8_t bits : ByteView(bytes_).Sub(space_bitmap::kBits)) count += std::popcount(bits);
    return count;
  }

  // UDF 2.3.8.1: the CRC leaves the bits out.
  std::vector<uint8_t> Seal(const DescriptorWriter& writer, uint32_t location) && {
    // Must come after the header fields are set. The bytes are then moved out, which is why Seal()
    // can only be called on a bitmap that is given up.
    writer.Seal(std::span(bytes_).first(space_bitmap::kBits), TagId::SpaceBitmap, location);
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

// Members are made in the order of their declaration, which matters here: the layout needs the
// block count of files_, and files_ needs writer_.
VolumeWriter::VolumeWriter(VolumeOptions options, const SessionPlace& session, const FileTree& tree)
    : writer_(std::move(options)),
      tree_(tree),
      files_(writer_, tree),
      layout_(LayOutHead(writer_.options(), session, files_.block_count())),
      descriptors_(writer_, layout_, files_) {
  files_.SetPlace(static_cast<uint32_t>(layout_.partition.first),
                  static_cast<uint32_t>(layout_.file_structure.first));
}

// The tail has to be laid out first, since the regions take their runs from the finished layout.
std::vector<Region> VolumeWriter::Finish(const TailPlace& place) {
  LayOutTail(writer_.options(), place, &layout_);
  std::vector<Region> regions;
  AddVolumeRegions(&regions);
  AddFileRegions(&regions);
  AddTrailerRegions(&regions);
  // Structures that the volume lacks have empty runs and go here. So do the closing anchors when
  // files lie behind the tail.
  std::erase_if(regions, [this](const Region& region) {
    return region.blocks.count == 0 || region.blocks.first >= layout_.recorded_end;
  });
  return regions;
}

void VolumeWriter::AddVolumeRegions(std::vector<Region>* regions) {
  for (BlockRun run : {layout_.recognition, layout_.spare_recognition}) {
    regions->push_back(
        {run, [this](uint32_t index, Block block) { descriptors_.FillRecognition(index, block); }});
  }
  regions->push_back(SequenceRegion(layout_.main_sequence, 0));
  regions->push_back(SequenceRegion(layout_.reserve_sequence, 0));
  // These blocks are read from their copy at the start of the disc, so they must name their place
  // there. In a session that starts at 1000, block 1024 calls itself 24.
  regions->push_back(SequenceRegion(layout_.shared_sequence, layout_.start));
  // free_blocks_ is read when the block is filled, not now: MakeSpaceBitmap() sets it later in
  // Finish(). Without a space bitmap it stays 0.
  regions->push_back({layout_.integrity_sequence, [this](uint32_t index, Block block) {
                        descriptors_.FillIntegrity(index, free_blocks_, block);
                      }});
  for (BlockRun run : layout_.sparing_tables) {
    regions->push_back({run, [this, run](uint32_t, Block block) {
                          descriptors_.FillSparingTable(static_cast<uint32_t>(run.first), block);
                        }});
  }
  regions->push_back(AnchorRegion(layout_.start + kUdfAnchorBlock));
  // AnchorRegion() makes a run of one block even for an absent anchor, which Finish() would not
  // recognise as empty.
  if (layout_.spare_anchor.count > 0) regions->push_back(AnchorRegion(layout_.spare_anchor.first));
}

void VolumeWriter::AddFileRegions(std::vector<Region>* regions) {
  const auto fill = [this](uint32_t index, Block block) { files_.Fill(index, block); };
  // Covers the blocks in use and not the padding: if 40 blocks were rounded up to 64, the region
  // has 40.
  regions->push_back({{layout_.file_structure.first, files_.block_count()}, fill});

  const VolumeOptions& options = writer_.options();
  if (options.HasSpaceBitmap()) {
    regions->push_back(BytesRegion(layout_.space_bitmap, MakeSpaceBitmap()));
  }
  if (!options.HasMetadataPartition()) return;

  // The size includes the padding, so 64 blocks give 131072 bytes, and both metadata files state
  // the same size.
  const uint64_t bytes = layout_.file_structure.count * kBlockSize;
  regions->push_back(
      EntryRegion(layout_.metadata_entry, FileType::Metadata, layout_.file_structure, bytes));
  regions->push_back(
      EntryRegion(layout_.mirror_entry, FileType::MetadataMirror, layout_.mirror, bytes));
  // The same function as for the main file, so a given index yields the same block in both.
  regions->push_back({{layout_.mirror.first, files_.block_count()}, fill});
  if (options.HasSpaceBitmap()) {
    regions->push_back(EntryRegion(layout_.metadata_bitmap_entry, FileType::MetadataBitmap,
                                   layout_.metadata_bitmap,
                                   SpaceBitmapBytes(layout_.file_structure.count)));
    regions->push_back(BytesRegion(layout_.metadata_bitmap, MakeMetadataBitmap()));
  }
}

void VolumeWriter::AddTrailerRegions(std::vector<Region>* regions) {
  const VolumeOptions& options = writer_.options();
  const uint64_t last = layout_.end - 1;
  if (options.partition != PartitionKind::Virtual) {
    // These are the blocks end - 257 and end - 1.
    regions->push_back(AnchorRegion(last - kUdfAnchorBlock));
    regions->push_back(AnchorRegion(last));
    return;
  }

  // UDF 2.2.3: one anchor is enough for a volume that can be appended to. A second one would have
  // to lie inside the partition.
  std::vector<uint8_t> table = MakeAllocationTable();
  const FileType type =
      options.revision >= Revision::V200 ? FileType::AllocationTable : FileType::Unspecified;
  // The size is taken before the next statement moves the table away.
  regions->push_back(EntryRegion({last, 1}, type, layout_.allocation_table, table.size()));
  regions->push_back(BytesRegion(layout_.allocation_table, std::move(table)));
}

// `first` is the location that the first block states, while the run says where it is recorded.
// They differ only for the shared sequence.
Region VolumeWriter::SequenceRegion(BlockRun run, uint64_t moves_down_by) {
  return {run, [this, first = run.first - moves_down_by](uint32_t index, Block block) {
            descriptors_.FillSequence(index, static_cast<uint32_t>(first + index), block);
          }};
}

Region VolumeWriter::AnchorRegion(uint64_t location) {
  return {{location, 1}, [this, location](uint32_t, Block block) {
            descriptors_.FillAnchor(static_cast<uint32_t>(location), block);
          }};
}

Region VolumeWriter::EntryRegion(BlockRun entry, FileType type, BlockRun data, uint64_t bytes) {
  const VolumeOptions& options = writer_.options();
  // UDF 3.2.1.1: whoever appends to a virtual partition counts on from its table's id.
  const bool is_table = options.partition == PartitionKind::Virtual;
  const EntryFields fields{.type = type,
                           .size = bytes,
                           .recorded_blocks = BlocksFor(bytes),
                           .unique_id = is_table ? files_.next_unique_id() : 0,
                           .created = options.recorded,
                           .modified = options.recorded,
                           .accessed = options.recorded};
  // Runs, fields and size are captured by value, since the arguments are gone when the block is
  // filled. The partition's start is read from the layout at that time.
  return {entry, [=, this](uint32_t, Block block) {
            std::vector<Allocation> allocations;
            AppendAllocations(&allocations, {.block = InPartition(data.first)}, bytes,
                              kMaxUnitExtentBytes);
            writer_.WriteEntry(block, InPartition(entry.first), fields, allocations);
          }};
}

// All up to the end of the tail counts as used, because data of other file systems may lie there.
std::vector<uint8_t> VolumeWriter::MakeSpaceBitmap() {
  SpaceBitmap bitmap(layout_.partition.count);
  // Freeing comes first and the files' runs are taken out afterwards. In a partition of 320 blocks
  // whose tail ends at 100, a file of 10 blocks behind it leaves 210 free.
  bitmap.Mark(InPartition(layout_.tail_end), layout_.partition.count, true);
  for (uint32_t node = 0; node < tree_.size(); ++node) {
    for (const DataRun& run : tree_.RunsOf(node)) {
      // A hole has no blocks on the disc to mark.
      if (run.is_hole) continue;
      // Cut off at the partition's end, since Mark() does not check its range against the bitmap.
      const uint64_t end = std::min(run.block + BlocksFor(run.bytes), layout_.partition.end());
      bitmap.Mark(InPartition(run.block), InPartition(end), false);
    }
  }
  free_blocks_ = bitmap.CountFree();
  return std::move(bitmap).Seal(writer_, InPartition(layout_.space_bitmap.first));
}

std::vector<uint8_t> VolumeWriter::MakeMetadataBitmap() const {
  SpaceBitmap bitmap(layout_.file_structure.count);
  // The padding of the metadata file is its free space: 24 blocks if 40 of 64 are in use.
  bitmap.Mark(files_.block_count(), layout_.file_structure.count, true);
  return std::move(bitmap).Seal(writer_, InPartition(layout_.metadata_bitmap.first));
}

std::vector<uint8_t> VolumeWriter::MakeAllocationTable() const {
  using namespace allocation_table;
  const VolumeOptions& options = writer_.options();
  std::vector<uint8_t> table(
      static_cast<size_t>(AllocationTableBytes(options.revision, files_.block_count())));
  // From 2.00 on the entries follow a header. Before that they start at byte 0 and a trailer
  // follows them.
  uint8_t* entry = table.data();
  if (options.revision >= Revision::V200) {
    WriteLittleEndian16(&table[kHeaderLength], kHeaderSize);
    WriteFixedText(&table[kLabel], kLabelSize, options.label);
    WriteLittleEndian32(&table[kPrevious], kUnused);
    descriptors_.WriteCounts(&table[kCounts]);
    entry += kHeaderSize;
  } else {
    uint8_t* const trailer = &table[table.size() - kTrailerSize];
    WriteEntity(trailer, entity::kAllocationTable, options.revision);
    WriteLittleEndian32(trailer + kTrailerPrevious, kUnused);
  }
  const uint32_t first = InPartition(layout_.file_structure.first);
  for (uint32_t index = 0; index < files_.block_count(); ++index, entry += kEntrySize) {
    // The position in the table is the virtual block, and the value is its place in the partition.
    // With the file structure at 31, entry 2 holds 33. Blocks without a virtual address keep their
    // position but are marked unused.
    WriteLittleEndian32(entry, files_.IsVirtual(index) ? first + index : kUnused);
  }
  return table;
}

// The block must not lie before the partition, or the difference wraps around.
uint32_t VolumeWriter::InPartition(uint64_t block) const {
  return static_cast<uint32_t>(block - layout_.partition.first);
}

}  // namespace vorx::udf
