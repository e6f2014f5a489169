#pragma once

#include "vorx/file_system.h"
#include "vorx/helpers.h"

namespace vorx {

// A driver that presents all volumes of `driver` as one, and has no extensions. A single volume is
// presented as it is. Of several, the preferred one gives the tree, and the others add what they
// know better of its files; all their folders are read at once. Null for null.
VorxPtr<IVorxMediumDriver> CombineVolumes(VorxPtr<IVorxMediumDriver> driver);

}  // namespace vorx
