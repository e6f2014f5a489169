#pragma once

#include "modules/fsdriver/file_system.h"
#include "vorx/helpers.h"

namespace vorx::fsdriver {

// The driver for the volumes that `find_volumes` sees on a track; null when there are none. The
// access must outlive the driver and everything that it hands out.
VorxPtr<IVorxMediumDriver> CreateDriver(IVorxFileSystemBlockAccess& access, int32_t track_index,
                                        VolumeFinder find_volumes);

}  // namespace vorx::fsdriver
