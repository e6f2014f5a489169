#include "foundation/product/family_language.h"

#include "foundation/product/product_config.h"
#include "foundation/product/product_tables.h"
#include "support/text/text.h"

namespace vorx {
namespace {

using platform::RegistryRights;

struct ValuePlace {
  RegistrySection section;
  std::u16string_view sub_key;
  std::u16string_view name;
};

constexpr ValuePlace kFamilyLanguage = {RegistrySection::SharedForApplications, u"",
                                        u"FamilyLanguage"};
constexpr ValuePlace kInstalledLanguages = {RegistrySection::SharedForApplications, u"",
                                            u"InstalledLanguages"};
// Where the installers of the legacy line left their lists.
constexpr ValuePlace kLegacyLanguageLists[] = {
    {RegistrySection::Installation, u"Languages", u"Installed"},
    {RegistrySection::Installation, u"Families\\Vorx 7\\Languages", u"Installed"},
};

ProductRegistryKey KeyOf(const ValuePlace& place, Hive hive, RegistryRights rights, uint32_t line) {
  return ProductConfig(/*may_write=*/true)
      .OpenProductRegistryKey(hive, rights, place.section, line)
      .SubKey(place.sub_key);
}

std::u16string Read(const ValuePlace& place, uint32_t line) {
  std::u16string text;
  for (const Hive hive : {Hive::CurrentUser, Hive::LocalMachine}) {
    CallAsHResult(
        [&] { text = KeyOf(place, hive, RegistryRights::Read, line).QueryString(place.name); });
    if (!text.empty()) break;
  }
  return text;
}

bool Write(const ValuePlace& place, Hive hive, uint32_t line, std::u16string_view text) {
  return kResultOk == CallAsHResult([&] {
           ProductRegistryKey key = KeyOf(place, hive, RegistryRights::Write, line);
           key.Create();
           key.SetString(place.name, text);
         });
}

}  // namespace

CAppLanguage GetFamilyLanguage(uint32_t product_line) {
  return FindLanguage(Read(kFamilyLanguage, product_line));
}

bool SetFamilyLanguage(std::u16string_view language, uint32_t product_line, bool also_for_machine) {
  if (also_for_machine) Write(kFamilyLanguage, Hive::LocalMachine, product_line, language);
  return Write(kFamilyLanguage, Hive::CurrentUser, product_line, language);
}

bool SetInstalledLanguages(std::u16string_view languages, uint32_t product_line) {
  return Write(kInstalledLanguages, Hive::CurrentUser, product_line, languages);
}

std::set<CAppLanguage> GetInstalledLanguages(uint32_t product_line, bool add_defaults) {
  std::u16string list = Read(kInstalledLanguages, product_line);
  if (product_line == kLegacyProductLine) {
    for (const ValuePlace& place : kLegacyLanguageLists) list += u';' + Read(place, product_line);
  }

  std::set<CAppLanguage> languages;
  const auto add = [&](CAppLanguage language) {
    if (language.IsValid()) languages.insert(language);
  };
  for (const std::u16string& piece : Split(list, u";, ")) {
    if (piece.size() == 3 || piece.size() == 5) add(FindLanguage(piece));
  }
  if (add_defaults) {
    add(GetSystemLanguage(platform::LanguageSetting::System, /*use_fallback=*/true));
    add(CAppLanguage::Default());
  }
  return languages;
}

}  // namespace vorx
