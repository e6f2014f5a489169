// The disc stamp as an extension of a block access: both ends.
#pragma once

#include <memory>

#include "fsaccess/stamp/cd_stamp.h"
#include "vorx/helpers.h"

namespace vorx {

// Takes the stamp at once; it does not use the drive afterwards.
VorxPtr<IVorxFileSystemBlockAccessExtension> MakeStampExtension(CDRDriver& drive);

// Null when the access offers no stamp.
std::unique_ptr<CCDStamp> TakeStampFrom(IVorxFileSystemBlockAccess& access);

}  // namespace vorx
