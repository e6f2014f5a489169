#pragma once

#include <cstdint>

#include "vorx/burn.h"

namespace vorx {

// The media that a write record of that VORX_FORMAT_ asks for. None for a null record, an unknown
// format, and a caller whose record has no such field yet.
VORX_MEDIA_TYPE GetWriteRecordMedia(int32_t format, const void* record);

// False, after an error entry, for a record that asks for an HD DVD.
bool ValidateWriteStructure(int32_t format, const void* record);

}  // namespace vorx
