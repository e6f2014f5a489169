// Paths as the system calls take them.
#pragma once

#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace vorx::platform {

// Empty, which names no file, when the path holds a NUL.
std::string NativePath(std::u16string_view path);

// The folder that holds the last component: "." for a bare name, "/" for the root.
std::string ParentOf(std::string_view native_path);

// LastSystemError() for a call on `native_path`, telling a missing folder from a missing file.
SystemError LastPathError(std::string_view native_path);

}  // namespace vorx::platform
