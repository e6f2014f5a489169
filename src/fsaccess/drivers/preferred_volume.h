// Chooses among the volumes that describe the same files.
#pragma once

#include "vorx/file_system.h"
#include "vorx/helpers.h"

namespace vorx {

// The volume of the highest rank, then with the longest names, then the first. One that does not
// tell its properties comes last. Null when the driver has no volume.
VorxPtr<IVorxFileSystemVolume> SelectPreferredVolume(IVorxMediumDriver& driver);

// Its index, or -1.
int32_t FindPreferredVolume(IVorxMediumDriver& driver);

// The preferred one among the volumes that have this extension.
VorxPtr<IVorxFileSystemVolume> SelectPreferredVolumeFor(IVorxMediumDriver& driver,
                                                        VorxFSExtensionsType type);

}  // namespace vorx
