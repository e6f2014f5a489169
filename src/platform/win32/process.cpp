#include "platform/process.h"

#include <windows.h>

#include "platform/win32/module_path.h"

namespace vorx::platform {

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }
uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

std::u16string GetProgramPath() { return GetModulePath(nullptr); }

}  // namespace vorx::platform
