/*
 * Works out block positions for a UDF volume by arithmetic alone, in two passes with the file data
 * placed between them. LayOutHead() goes as far as the end of the file structure. LayOutTail()
 * must get that same layout back, since it reads the start, the partition's first block and the
 * size of the file structure from it. A cursor hands out runs in both, and its alignment counts
 * from a given origin, not from block 0.
 */
#include "modules/udf/writer/volume_layout.h"

#include <algorithm>

#include "formats/udf/descriptor_tag.h"

namespace vorx::udf {
namespace {

constexpr uint32_t kUnit = VolumeLayout::kUnitBlocks;
constexpr uint32_t kSequenceBlocks = VolumeLayout::kSequenceBlocks;
constexpr uint32_t kIntegrityBlocks = 4;  // UDF 2.2.6 asks for 8 KiB on rewritable media
constexpr uint32_t kSpareBlocks = 256;

// From the start of the session. The two sparing tables lie in packets of their own.
constexpr uint32_t kSharedSequenceAt = 24;
constexpr uint32_t kMainSequenceAt = 32, kReserveSequenceAt = 48, kIntegrityAt = 64;
constexpr uint32_t kSparingTablesAt[] = {96, 160};

// Hands out consecutive runs.
class Cursor {
 public:
  explicit Cursor(uint64_t next) : next_(next) {}

  uint64_t next() const { return next_; }
  BlockRun Take(uint64_t count) {
    next_ += count;
    return {next_ - count, count};
  }
  // Moves on to a whole number of units after `origin`.
  void Align(uint64_t origin) { next_ = origin + RoundUp(next_ - origin); }

  // 33 blocks give 64, while 0 and 32 stay as they are.
  static uint64_t RoundUp(uint64_t blocks) { return (blocks + kUnit - 1) / kUnit * kUnit; }

 private:
  uint64_t next_;
};

}  // namespace

VolumeLayout LayOutHead(const VolumeOptions& options, const SessionPlace& session,
                        uint64_t structure_blocks) {
  const uint64_t start = session.start;
  // The main, reserve and integrity sequences and the second anchor count from here, while the
  // first recognition sequence stays near the session's start.
  const uint64_t later = start + session.spare_distance;
  VolumeLayout layout{
      .start = start,
      .recognition = {start + recognition::kFirstBlock + session.iso_descriptors,
                      VolumeLayout::kRecognitionBlocks},
      .main_sequence = {later + kMainSequenceAt, kSequenceBlocks},
      .reserve_sequence = {later + kReserveSequenceAt, kSequenceBlocks},
      .integrity_sequence = {later + kIntegrityAt, kIntegrityBlocks},
  };

  if (session.spare_distance > 0) {
    // Blocks 24 to 31 of the session, the last eight of the 32 that get copied.
    layout.shared_sequence = {start + kSharedSequenceAt, kUnit - kSharedSequenceAt};
    layout.spare_recognition = {layout.recognition.first + session.spare_distance,
                                layout.recognition.count};
    layout.spare_anchor = {later + kUdfAnchorBlock, 1};
  }

  Cursor cursor(later + kUdfAnchorBlock + 1);
  const bool sparable = options.partition == PartitionKind::Sparable;
  // Without a spare distance the cursor stands at start + 257 and moves to start + 288. The spare
  // packets of a sparable partition then take it to start + 544.
  if (sparable || options.HasMetadataPartition()) cursor.Align(start);
  if (sparable) {
    layout.sparing_tables[0] = {start + kSparingTablesAt[0], 1};
    layout.sparing_tables[1] = {start + kSparingTablesAt[1], 1};
    layout.spare_packets = cursor.Take(kSpareBlocks);
  }
  // An unset partition start becomes the largest 32-bit number, so that the minimum picks the
  // cursor.
  layout.partition.first = std::min<uint64_t>(cursor.next(), session.partition_start.value_or(~0u));
  layout.first_data = cursor.next();

  layout.head.first = std::max<uint64_t>(cursor.next(), session.earliest_head);
  cursor = Cursor(layout.head.first);
  if (options.HasMetadataPartition()) {
    // Rounded before the bitmap is sized, because the bitmap covers the padding too: 40 blocks
    // become 64.
    structure_blocks = Cursor::RoundUp(structure_blocks);
    layout.metadata_entry = cursor.Take(1);
    if (options.HasSpaceBitmap()) {
      layout.metadata_bitmap_entry = cursor.Take(1);
      layout.metadata_bitmap = cursor.Take(BlocksFor(SpaceBitmapBytes(structure_blocks)));
    }
    // Counted from the partition, which in a later session need not lie a whole number of units
    // before the session.
    cursor.Align(layout.partition.first);
  }
  layout.file_structure = cursor.Take(structure_blocks);
  layout.head.count = cursor.next() - layout.head.first;
  return layout;
}

void LayOutTail(const VolumeOptions& options, const TailPlace& place, VolumeLayout* layout) {
  Cursor cursor(place.first_free);
  if (options.HasMetadataPartition()) {
    layout->mirror_entry = cursor.Take(1);
    cursor.Align(layout->partition.first);
    layout->mirror = cursor.Take(layout->file_structure.count);
  }
  if (options.partition == PartitionKind::Virtual) {
    layout->allocation_table = cursor.Take(
        BlocksFor(AllocationTableBytes(options.revision, layout->file_structure.count)));
  }

  // The bitmap is part of what it maps, so it grows until it covers itself.
  const auto partition_end = [&](uint64_t bitmap_blocks) {
    Cursor end(std::max(cursor.next() + bitmap_blocks, place.data_end.value_or(0)));
    end.Align(layout->start);
    return end.next();
  };
  // Each round adds 2048 bytes of room and lengthens the partition by at most one unit, whose 32
  // blocks need 4 bytes, so the loop ends. Without a bitmap the count stays 0 and its run is
  // empty.
  uint64_t bitmap_blocks = 0;
  while (options.HasSpaceBitmap() &&
         bitmap_blocks * kBlockSize <
             SpaceBitmapBytes(partition_end(bitmap_blocks) - layout->partition.first)) {
    ++bitmap_blocks;
  }
  layout->partition.count = partition_end(bitmap_blocks) - layout->partition.first;
  layout->space_bitmap = cursor.Take(bitmap_blocks);
  layout->tail_end = cursor.next();

  // Whole units, so that no padding of the drive's comes after the last block.
  layout->end = layout->partition.end() + Cursor::RoundUp(kUdfAnchorBlock + 1);
  // VolumeWriter::Finish() drops regions that start at or after this block.
  layout->recorded_end = place.data_end ? layout->tail_end : layout->end;
  if (options.partition == PartitionKind::Virtual) {
    // The table's entry takes the very last block and is addressed within the partition, so the
    // partition has to include it.
    layout->partition.count = layout->end - layout->partition.first;
  } else if (!place.data_end) {
    // When files lie behind the tail, the reserve sequence keeps the place that LayOutHead() gave
    // it.
    layout->reserve_sequence.first = layout->partition.end();
  }
}

uint64_t SpaceBitmapBytes(uint64_t blocks) { return space_bitmap::kBits + (blocks + 7) / 8; }

uint64_t AllocationTableBytes(Revision revision, uint64_t entries) {
  using namespace allocation_table;
  return entries * kEntrySize + (revision >= Revision::V200 ? kHeaderSize : kTrailerSize);
}

}  // namespace vorx::udf
