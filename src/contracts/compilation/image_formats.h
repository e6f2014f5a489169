#pragma once

#include <string_view>

#include "formats/image/image_file.h"
#include "foundation/paths/path_syntax.h"
#include "platform/text_case.h"

namespace vorx {

// An image's name tells its format.
inline bool IsIsoImageName(std::u16string_view name) {
  return EqualsNoCase(ExtensionOf(name), u".iso");
}

// An image of the engine's own format, which holds any layout.
inline bool IsEngineImageName(std::u16string_view name) {
  return EqualsNoCase(ExtensionOf(name), image::kExtension);
}

// The image recorder writes these two.
inline bool IsWritableImageName(std::u16string_view name) {
  return IsIsoImageName(name) || IsEngineImageName(name);
}

}  // namespace vorx
