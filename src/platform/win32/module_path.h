#pragma once

#include <windows.h>

#include <string>

namespace vorx::platform {

// The full path of a loaded module (null: the program); empty on failure.
std::u16string GetModulePath(HMODULE module);

}  // namespace vorx::platform
