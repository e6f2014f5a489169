// The language settings that the applications of a product line share in the registry. The current
// user's settings go before the machine's.
#pragma once

#include <set>

#include "foundation/locale/app_language.h"

namespace vorx {

// "Not set" when there is no such setting.
CAppLanguage GetFamilyLanguage(uint32_t product_line);

// The writers answer whether the current user's setting was stored. The machine's needs rights that
// the user may lack.
bool SetFamilyLanguage(std::u16string_view language, uint32_t product_line, bool also_for_machine);

// `languages` holds abbreviations or culture names with ';', ',' or ' ' between them.
bool SetInstalledLanguages(std::u16string_view languages, uint32_t product_line);

// With `add_defaults`, the system's language and the default language count as installed.
std::set<CAppLanguage> GetInstalledLanguages(uint32_t product_line, bool add_defaults);

}  // namespace vorx
