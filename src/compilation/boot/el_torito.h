// The first two entries of an El Torito boot catalog.
#pragma once

#include <cstdint>
#include <string_view>

#include "contracts/compilation/data_compilation.h"

namespace vorx {

// The validation entry with its checksum; the initial entry is all zeros. The text is cut to the
// field's 24 bytes, which need no terminator.
BootEntry BuildElToritoValidationEntry(std::string_view id_text, uint8_t platform);

// Makes the initial entry bootable. The image's block is left for the generator to fill in.
void SetElToritoInitialEntry(BootEntry& catalog, uint8_t media_type, uint16_t load_segment,
                             uint16_t sector_count);

}  // namespace vorx
