// Where the structures of a volume lie. All blocks count from the start of the disc.
//
//   start + 16     recognition sequence (after the ISO 9660 descriptors of a bridge disc)
//   start + 32     main and integrity sequences; sparing tables
//   start + 256    anchor; spare packets
//   partition      head: file structure, or the metadata file that holds it
//                  (the caller's: ISO 9660 structures and file data)
//                  tail: metadata mirror, space bitmap or allocation table
//   end - 288      reserve sequence (next to the main one when there is no room here)
//   end - 257      anchor
//   end - 1        anchor
//
// A virtual partition reaches to the end instead, where the entry of its allocation table lies.
// On an overwritable disc the first 32 blocks of each virtual session are copied to the start of
// the disc (see iso9660/format/session_table.h). They include a sequence that is valid there, and
// the disc's anchor points to it. To stay readable by itself, the session repeats its recognition
// sequence and its anchor a little later, and its own sequences move by as much.
//
// The partition of a later session starts before that session, since it holds the old files too.
#pragma once

#include <cstdint>
#include <optional>

#include "modules/udf/writer/volume_options.h"

namespace vorx::udf {

struct BlockRun {
  uint64_t first = 0;
  uint64_t count = 0;

  uint64_t end() const { return first + count; }
};

// A run is empty where the volume has no such structure.
struct VolumeLayout {
  static constexpr uint32_t kUnitBlocks = 32;  // holds whole error-correction blocks of any medium
  static constexpr uint32_t kRecognitionBlocks = 3;
  static constexpr uint32_t kSequenceBlocks = 16;  // the least that UDF 2.2.3 allows

  uint64_t start = 0;
  BlockRun recognition;
  BlockRun shared_sequence;  // this and the next two: of a virtual session
  BlockRun spare_recognition;
  BlockRun spare_anchor;
  BlockRun main_sequence;
  BlockRun reserve_sequence;
  BlockRun integrity_sequence;
  BlockRun sparing_tables[2];
  BlockRun spare_packets;
  uint64_t first_data = 0;  // the first block of the session that belongs to the partition
  BlockRun partition;

  BlockRun head;  // holds the next four
  BlockRun metadata_entry;
  BlockRun metadata_bitmap_entry;
  BlockRun metadata_bitmap;
  BlockRun file_structure;  // with a metadata partition, rounded up to whole units

  BlockRun mirror_entry;
  BlockRun mirror;
  BlockRun space_bitmap;
  BlockRun allocation_table;
  uint64_t tail_end = 0;
  uint64_t end = 0;
  uint64_t recorded_end = 0;  // one of those two
};

struct SessionPlace {
  uint32_t start = 0;
  uint32_t iso_descriptors = 0;             // how many precede the recognition sequence; at most 5
  std::optional<uint32_t> partition_start;  // needed when files lie before the session
  uint32_t spare_distance = 0;  // of a virtual session: how much later it repeats its descriptors
  uint32_t earliest_head = 0;   // needed when files are fixed where the head would be
};

// Lays out everything up to the end of the partition's head.
VolumeLayout LayOutHead(const VolumeOptions& options, const SessionPlace& session,
                        uint64_t structure_blocks);

struct TailPlace {
  uint64_t first_free = 0;
  // Set when files lie behind the tail, up to this block. Nothing behind the tail is recorded then.
  std::optional<uint64_t> data_end;
};

// Lays out the rest.
void LayOutTail(const VolumeOptions& options, const TailPlace& place, VolumeLayout* layout);

uint64_t SpaceBitmapBytes(uint64_t blocks);
uint64_t AllocationTableBytes(Revision revision, uint64_t entries);

}  // namespace vorx::udf
