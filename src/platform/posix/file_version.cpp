#include "platform/file_version.h"

namespace vorx::platform {

// ELF files have no version resource.
FileVersion GetFileVersion(const std::u16string&) { return {}; }

}  // namespace vorx::platform
