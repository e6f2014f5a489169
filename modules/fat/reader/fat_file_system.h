#pragma once

#include "modules/fsdriver/file_system.h"

namespace vorx::fat {

// The FAT12, FAT16 or FAT32 volume that begins at the start of the track, if there is one.
fsdriver::FileSystemList FindVolumes(const fsdriver::Medium& medium);

}  // namespace vorx::fat
