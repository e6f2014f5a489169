#pragma once

#include <string_view>

namespace vorx {

// The name under which a content interface hands out its CBaseIsoItemInfo.
inline constexpr std::string_view kIsoItemInterface = "CAbstractIsoItemInfo";

// Whether GetInterface() is asked for this one. The caller's name may be null.
inline bool IsInterface(const char* asked, std::string_view name) { return asked && asked == name; }

}  // namespace vorx
