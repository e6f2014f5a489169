// Translations between the engine's medium mask and the caller's. Bits without a counterpart are
// dropped.
#pragma once

#include "core/versions/interface_version.h"
#include "support/media_type.h"
#include "vorx/media.h"

namespace vorx {

// Kind by kind, whatever the caller's version.
VORX_MEDIA_TYPE MediumMaskToAPIBits(DISC_MEDIA_TYPE mask);
DISC_MEDIA_TYPE MediumMaskFromAPIBits(VORX_MEDIA_TYPE mask);

// A mask that names one kind or one group translates as a whole, into and from what that group was
// in the caller's version; any other translates kind by kind.
VORX_MEDIA_TYPE ConvertMediumTypeToAPI(DISC_MEDIA_TYPE mask,
                                       const InterfaceVersion& caller = ExpectedVersion());
DISC_MEDIA_TYPE ConvertMediumTypeFromAPI(VORX_MEDIA_TYPE mask,
                                         const InterfaceVersion& caller = ExpectedVersion());

}  // namespace vorx
