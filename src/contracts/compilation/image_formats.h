#pragma once

#include <string_view>

#include "foundation/paths/path_syntax.h"
#include "platform/text_case.h"

namespace vorx {

// An image's name tells its format.
inline bool IsIsoImageName(std::u16string_view name) {
  return EqualsNoCase(ExtensionOf(name), u".iso");
}

}  // namespace vorx
