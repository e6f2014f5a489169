// The boot record and the boot catalog of El Torito.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx::iso9660 {

// The validation entry and the initial entry.
inline constexpr size_t kBootCatalogSize = 64;

std::vector<uint8_t> MakeBootRecord(uint32_t catalog_block);

// `entries` with the initial entry pointing at the boot image.
std::vector<uint8_t> MakeBootCatalog(ByteView entries, uint32_t image_block);

}  // namespace vorx::iso9660
