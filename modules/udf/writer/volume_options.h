#pragma once

#include <cstdint>
#include <string>

#include "formats/udf/descriptors.h"
#include "foundation/time/portable_time.h"

namespace vorx::udf {

// The writer makes volumes for optical media only.
inline constexpr uint32_t kBlockSize = 2048;

constexpr uint64_t BlocksFor(uint64_t bytes) {
  return bytes / kBlockSize + (bytes % kBlockSize != 0);
}

struct VolumeOptions {
  Revision revision = Revision::V102;
  PartitionKind partition = PartitionKind::Physical;  // never Metadata, which follows from both
  // The volume is meant to be changed in place later, so it records which blocks are free.
  bool overwritable = false;
  uint16_t packet_blocks = 32;  // of a sparable partition: 16 or 32

  std::u16string label;
  CPortableTime recorded;

  // UDF 2.2.10: from 2.50 on, every volume has one unless its partition is virtual.
  bool HasMetadataPartition() const {
    return revision >= Revision::V250 && partition != PartitionKind::Virtual;
  }
  bool HasSpaceBitmap() const { return GetAccessType() == AccessType::Overwritable; }
  AccessType GetAccessType() const {
    if (partition == PartitionKind::Virtual) return AccessType::WriteOnce;
    return overwritable || partition == PartitionKind::Sparable ? AccessType::Overwritable
                                                                : AccessType::ReadOnly;
  }
};

}  // namespace vorx::udf
