#pragma once

#include "modules/fsdriver/file_system.h"

namespace vorx::iso9660 {

// The volumes of the session that the track begins. Each way to name its files is a volume: ISO
// 9660:1999 and ISO 9660 (both of kind 0, the longer names first), Joliet, and Rock Ridge.
fsdriver::FileSystemList FindVolumes(const fsdriver::Medium& medium);

}  // namespace vorx::iso9660
