#pragma once

#include <cstdint>
#include <optional>

namespace vorx::platform {

// A REG_DWORD of a key that somebody else has opened; `key` is an HKEY.
std::optional<uint32_t> QueryNativeDword(void* key, const char16_t* name);

}  // namespace vorx::platform
