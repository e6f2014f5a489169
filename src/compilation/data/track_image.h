// The size and the image of a caller's track, without a burn. Failures leave error entries.
#pragma once

#include <cstdint>
#include <optional>

#include "vorx/file_system.h"
#include "vorx/helpers.h"
#include "vorx/iso.h"
#include "vorx/object.h"

namespace vorx {

// In blocks; `what` holds VORX_ESTIMATE_* bits.
std::optional<uint64_t> EstimateTrackSize(CVorxIsoTrack* track, uint32_t what,
                                          const TRACK_BUILD_OPTIONS& options);

// Null on failure; otherwise `size` has the image's bytes.
VorxPtr<IVorxFileSystemFileHandle> OpenTrackImage(CVorxIsoTrack* track,
                                                  const TRACK_BUILD_OPTIONS& options,
                                                  uint64_t& size);

}  // namespace vorx
