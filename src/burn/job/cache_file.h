#pragma once

#include <memory>
#include <string_view>

#include "foundation/files/pfile.h"

namespace vorx {

// The bytes that a cache file in that folder may have if `reserve` bytes are to stay free; 0 when
// that is next to nothing.
uint64_t GetCacheLimit(std::u16string_view folder, uint64_t reserve);

// A new file in that folder, for reading and writing, which is removed with the object. Null, and
// no error entry, when none can be made.
std::unique_ptr<PFile> CreateCacheFile(std::u16string_view folder);

}  // namespace vorx
