// What the driver tells of entries and volumes beyond the common interfaces.
#pragma once

#include "modules/fsdriver/file_system.h"
#include "modules/udf/reader/logical_volume.h"

namespace vorx::udf {

// The extents are left out when they cannot be read.
void DescribeEntry(const LogicalVolume& volume, const StoredEntry& entry, uint8_t characteristics,
                   fsdriver::EntryExtensions* extensions);

void DescribeVolume(const LogicalVolume& volume, fsdriver::VolumeExtensions* extensions);

}  // namespace vorx::udf
