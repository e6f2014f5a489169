// The texts of an ISO 9660 primary volume descriptor.
#pragma once

#include <string>
#include <string_view>

#include "compilation/names/naming_rules.h"
#include "contracts/compilation/data_compilation.h"

namespace vorx {

// Each text as its field may hold it: characters outside the character set become '_', and what is
// too long is cut. The texts are in the system's code page; with the DOS character set the answers
// are in its DOS code page.
VolumeTexts<std::string> ConvertVolumeTexts(const VolumeTexts<std::string>& texts,
                                            CharacterSet character_set);

}  // namespace vorx
