// Changes made in place to a volume that lies on one physical partition: where a file's data lie,
// which blocks are free, and how far the partition reaches. A change answers Ok only once it is on
// the medium and flushed; until then the volume's own records stay as they were.
#pragma once

#include <memory>
#include <vector>

#include "contracts/file_system/volume_snapshots.h"
#include "modules/udf/reader/logical_volume.h"
#include "vorx/entry_extensions.h"

namespace vorx::udf {

class VolumeEditor {
 public:
  // Null for any other volume: virtual, sparable or metadata partitions, several partitions, or
  // logical blocks of another size than the sectors.
  static std::unique_ptr<VolumeEditor> Open(const LogicalVolume& volume);

  explicit VolumeEditor(const LogicalVolume& volume);

  // Rewrites the allocation descriptors of a file's entry. The blocks count from the start of
  // the partition; an extent may be a hole, but not data embedded in the entry. `entry` then
  // holds the new entry.
  FSResult WriteAllocations(StoredEntry& entry, const std::vector<VorxUDFDataExtent>& extents);

  // The bits of the space bitmap, as many bytes as the bitmap on the medium has.
  FSResult SetSpaceBitmap(ByteView bits);

  // Makes the partition reach to the end of its track, less the room of the reserve sequence and
  // the closing anchors, which move there. The space bitmap moves behind everything that the
  // volume has recorded, and all that was not in the partition before is free; without a bitmap
  // on the medium the old partition counts as used.
  FSResult Grow();

  // Brings the answers of the volume's extension up to date with the changes.
  void Update(UdfVolumeFacts* facts) const;

 private:
  uint64_t TrackEndSector() const;
  uint64_t RecordedEnd() const;
  FSResult WriteSector(uint64_t sector, ByteView bytes) const;
  FSResult WriteBitmap(uint32_t first_block, ByteView bits, uint32_t blocks) const;
  FSResult RewritePartitionDescriptors(uint32_t length, const Allocation& bitmap) const;
  FSResult RewriteIntegrity(uint32_t free_blocks, uint32_t length) const;
  FSResult CopyMainSequence(uint64_t first) const;
  FSResult WriteAnchors(uint64_t track_end, uint64_t reserve) const;
  void MarkStructuresUsed(std::vector<uint8_t>& bits, uint32_t length) const;

  const LogicalVolume& volume_;
  const Sectors& sectors_;
  uint16_t map_index_ = 0;
  uint32_t partition_start_ = 0;  // sectors
  uint32_t partition_length_ = 0;
  Allocation bitmap_;           // where its descriptor lies in the partition
  Bytes bits_;                  // empty while no bitmap is on the medium
  SectorRun reserve_sequence_;  // once it has moved
};

}  // namespace vorx::udf
