#include "platform/win32/native_registry.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace vorx::platform {

std::optional<uint32_t> QueryNativeDword(void* key, const char16_t* name) {
  DWORD type = REG_NONE;
  DWORD value = 0;
  DWORD size = sizeof value;
  const LSTATUS status = RegQueryValueExW(static_cast<HKEY>(key), AsWide(name), nullptr, &type,
                                          reinterpret_cast<BYTE*>(&value), &size);
  if (status != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
  return value;
}

}  // namespace vorx::platform
