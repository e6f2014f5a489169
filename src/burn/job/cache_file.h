#pragma once

#include <memory>
#include <string_view>

#include "foundation/files/pfile.h"

namespace vorx {

// A new file in that folder, for reading and writing, which is removed with the object. Null, and
// no error entry, when none can be made.
std::unique_ptr<PFile> CreateCacheFile(std::u16string_view folder);

}  // namespace vorx
