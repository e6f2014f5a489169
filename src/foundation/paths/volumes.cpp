#include "foundation/paths/volumes.h"

#include <algorithm>
#include <optional>

namespace vorx {
namespace {

std::optional<platform::VolumeSpace> SpaceOf(std::u16string_view directory) {
  platform::VolumeSpace space;
  if (platform::QueryVolumeSpace(directory, &space) != platform::kSuccess) return std::nullopt;
  return space;
}

}  // namespace

uint64_t GetFreeDiskSpace(std::u16string_view directory) {
  const auto space = SpaceOf(directory);
  return space ? space->available_bytes : 0;
}

bool GetDiskFreeSpaceExBound(std::u16string_view root, uint64_t* available, uint64_t* total,
                             uint64_t* total_free) {
  const auto space = SpaceOf(root);
  if (!space || !available || !total || !total_free) return false;
  *available = space->available_bytes;
  *total = space->total_bytes;
  *total_free = space->free_bytes;
  return true;
}

bool GetDiskFreeClusters(std::u16string_view root, uint32_t* sectors_per_cluster,
                         uint32_t* bytes_per_sector, uint32_t* free_clusters,
                         uint32_t* total_clusters) {
  const auto space = SpaceOf(root);
  if (!space || !sectors_per_cluster || !bytes_per_sector || !free_clusters || !total_clusters) {
    return false;
  }
  const uint64_t cluster_size = uint64_t{space->sectors_per_cluster} * space->bytes_per_sector;
  if (cluster_size == 0) return false;
  const auto clusters = [&](uint64_t bytes) {
    return static_cast<uint32_t>(std::min<uint64_t>(bytes / cluster_size, UINT32_MAX));
  };
  *sectors_per_cluster = space->sectors_per_cluster;
  *bytes_per_sector = space->bytes_per_sector;
  *free_clusters = clusters(space->available_bytes);
  *total_clusters = clusters(space->total_bytes);
  return true;
}

platform::DriveType GetPathDriveType(std::u16string_view path) {
  return platform::QueryDriveType(path);
}

bool GetMaxFileSize(std::u16string_view path, uint64_t* size) {
  const std::optional<uint64_t> limit = platform::QueryMaxFileSize(path);
  *size = limit.value_or(platform::kFat32MaxFileSize);
  return limit.has_value();
}

}  // namespace vorx
