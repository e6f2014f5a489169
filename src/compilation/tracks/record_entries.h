// ISO_ITEM_RECORDs behind the interfaces through which the engine reads every track.
#pragma once

#include "vorx/helpers.h"
#include "vorx/iso_track.h"

namespace vorx {

// A walk over `first` (which may be null) and its siblings. With VORX_ISO_ROCK_RIDGE among the
// track's flags, the entries carry the POSIX attributes of their sources.
VorxPtr<CVorxIsoIterator> MakeRecordIterator(ISO_ITEM_RECORD* first, uint32_t track_flags);

}  // namespace vorx
