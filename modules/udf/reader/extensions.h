// What the driver tells of entries and volumes beyond the common interfaces.
#pragma once

#include "modules/fsdriver/file_system.h"
#include "modules/udf/reader/logical_volume.h"
#include "modules/udf/reader/volume_editor.h"

namespace vorx::udf {

// The extents are left out when they cannot be read. With an editor, changing them rewrites
// `entry` on the medium, so it must outlive the extensions.
void DescribeEntry(const LogicalVolume& volume, StoredEntry& entry, uint8_t characteristics,
                   VolumeEditor* editor, fsdriver::EntryExtensions* extensions);

// With an editor, the volume can also be grown and its space bitmap set.
void DescribeVolume(const LogicalVolume& volume, VolumeEditor* editor,
                    fsdriver::VolumeExtensions* extensions);

}  // namespace vorx::udf
