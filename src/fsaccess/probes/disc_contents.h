// The parts of the caller's disc records that come from the file systems on the disc.
#pragma once

#include "core/devices/recorder_info.h"
#include "core/tracked_memory.h"
#include "vorx/devices.h"

namespace vorx {

// The file-system bits of VORX_TRACK_INFO.flags for the data track with that index.
uint32_t ReadFileSystemBits(CDRDriver& drive, const CTrackInfo& disc, int32_t index);

// The recorder must have a connection. Null when its disc is of a kind that has real sessions, and
// when it is not ready, which is kept as the last drive error.
TrackedPtr<VORX_VMS_INFO> ReadVirtualSessionInfo(CRecorderInfo& recorder);

}  // namespace vorx
