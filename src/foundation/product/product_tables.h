// The built-in tables of the product family, as UTF-8 XML.
#pragma once

#include <cstdint>

namespace vorx {

// Where each product line keeps its files and settings.
extern const char kProductTable[];
// The file names of the modules.
extern const char kModuleTable[];

// The generation whose keys may always be written.
constexpr int32_t kCurrentGeneration = 15;
// The line that has one shared key instead of three, and lists its languages in its own way.
constexpr uint32_t kLegacyProductLine = 708;

}  // namespace vorx
