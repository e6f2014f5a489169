#pragma once

#include <memory>

#include "contracts/drive/track_info.h"
#include "modules/mmc/protocol/device.h"

namespace vorx::mmc {

// The sessions and tracks of the disc in the drive.
//
//   - The room behind the last track is no track, except on a pseudo-overwrite BD-R, where all of
//     it can be addressed. A track that is still open reaches to the end of its room.
//   - An overwritable disc has one track over its whole capacity, or none while it is empty.
std::unique_ptr<CTrackInfo> ReadDiscLayout(Device& device);

}  // namespace vorx::mmc
