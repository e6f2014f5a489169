// Room and limits of the volume that holds a path.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/volume.h"

namespace vorx {

// The bytes that this user may still write to the volume of a directory; 0 on failure.
uint64_t GetFreeDiskSpace(std::u16string_view directory);

// These two fail when a pointer is null.
bool GetDiskFreeSpaceExBound(std::u16string_view root, uint64_t* available, uint64_t* total,
                             uint64_t* total_free);
bool GetDiskFreeClusters(std::u16string_view root, uint32_t* sectors_per_cluster,
                         uint32_t* bytes_per_sector, uint32_t* free_clusters,
                         uint32_t* total_clusters);

platform::DriveType GetPathDriveType(std::u16string_view path);

// The largest file that can be written at `path`, which need not exist. When the volume cannot be
// read the answer is false and `*size` is the limit of FAT32.
bool GetMaxFileSize(std::u16string_view path, uint64_t* size);

}  // namespace vorx
