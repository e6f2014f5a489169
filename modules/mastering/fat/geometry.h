// Chooses the type and the sizes of a new volume.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "formats/fat/boot_sector.h"

namespace vorx::fat {

// The standard diskette of that many bytes: 1.2, 1.44 or 2.88 MB.
std::optional<BootSector> DisketteGeometry(uint32_t size);

// The clusters that a content takes, its root directory aside, when they have the given size.
using ClusterCounter = std::function<uint64_t(uint32_t cluster_size)>;

// The smallest volume that holds the content. It is whole disc blocks long, and every cluster
// begins at one. Nothing when no volume is large enough.
std::optional<BootSector> FittingGeometry(uint32_t sector_size, uint32_t root_slots,
                                          const ClusterCounter& count_clusters);

}  // namespace vorx::fat
