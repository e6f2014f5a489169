#pragma once

#include <functional>

#include "modules/fsdriver/file_system.h"
#include "vorx/helpers.h"

namespace vorx::fsdriver {

// The driver's virtual-multisession extension. `mount` makes the driver show the volumes of a track
// that begins at the given address, and answers whether there are any.
VorxPtr<IVorxFileSystemMediumExtension> MakeSessionsExtension(
    VirtualSessions sessions, std::function<bool(uint64_t track_start)> mount);

}  // namespace vorx::fsdriver
