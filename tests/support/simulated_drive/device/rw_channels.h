// The R to W channels of a disc's audio blocks, as CD+G discs carry them.
#pragma once

#include "formats/cd/cd_text.h"
#include "tests/support/simulated_drive/device/store.h"

namespace vorx::test {

// Keeps the channels of a block of the program area; blocks without symbols are kept only where
// others before them were.
void KeepRwChannels(const DiscFiles& files, int32_t block, const cd::RwBlock& rw);
// Zeros where nothing was kept.
cd::RwBlock RwChannelsOf(const DiscFiles& files, int32_t block);

// The channels are gone when the disc's sectors are cleared.
void ClearRwChannels(const DiscFiles& files);

}  // namespace vorx::test
