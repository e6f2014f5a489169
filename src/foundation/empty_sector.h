#pragma once

#include "foundation/track_mode.h"
#include "support/sectors/sector_codec.h"

namespace vorx {

// The raw sector at `block` of a track that holds only zeros: silence, mode 1 or mode 2 form 1.
// False for a mode that is none of these.
bool GenRawEmptySector(RawSector sector, TRACKMODE mode, int32_t block);

}  // namespace vorx
