// Finds a volume on a track and reads the descriptors that lie outside its partitions.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "modules/udf/reader/sectors.h"

namespace vorx::udf {

struct PartitionRecord {
  uint32_t start = 0;  // sectors
  uint32_t length = 0;
  AccessType access{};
  Allocation unallocated_bitmap;  // its `partition` means nothing; 0 bytes when there is none
  Allocation freed_bitmap;
};

struct VolumeRecords {
  Sectors sectors;
  SectorRun main_sequence;
  SectorRun reserve_sequence;

  // Of each kind, the descriptor with the highest sequence number.
  Bytes primary_volume;
  Bytes logical_volume;
  Bytes unallocated_space;
  std::map<uint16_t, PartitionRecord> partitions;  // by number
  Bytes integrity;                                 // empty when there is none

  // The last sectors of the tracks that belong to the volume, the latest first.
  std::vector<uint64_t> track_ends;
};

// Nothing when `medium.track()` starts no UDF volume, or only a damaged one.
std::optional<VolumeRecords> ReadVolumeRecords(const fsdriver::Medium& medium);

}  // namespace vorx::udf
