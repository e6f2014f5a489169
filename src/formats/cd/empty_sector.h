#pragma once

#include "formats/cd/sector_codec.h"
#include "foundation/track_mode.h"

namespace vorx::cd {

// The raw sector at `block` of a track that holds only zeros: silence, mode 1 or mode 2 form 1.
// False for a mode that is none of these.
bool GenRawEmptySector(RawSector sector, TRACKMODE mode, int32_t block);

}  // namespace vorx::cd
