// What a DOS boot floppy must be told to suit a language.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorx {

struct DosLanguageSettings {
  int32_t text_number;        // of the language's name among the interface's texts
  std::u16string_view names;  // with commas between them; the first is the English name
  std::string_view country;
  std::string_view code_page;
  std::string_view keyboard;
};

// U.S. English, which a floppy is taken to be set to.
const DosLanguageSettings& GetDefaultDosLanguage();

// The language that has `key` as its name in the message file (`by_localized_name`) or among its
// `names`. Failing that, the first whose localized name contains the key, or one of whose names
// ends with it; failing that, the default. Letter case matters.
const DosLanguageSettings& LookupDosLanguageSettings(std::u16string_view key,
                                                     bool by_localized_name);

// The language of a C locale, named either way: "German_Germany.1252" or "de_DE.UTF-8".
const DosLanguageSettings& GetDosLanguageOfLocale(std::string_view locale_name);

}  // namespace vorx
