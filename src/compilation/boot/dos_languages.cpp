#include "compilation/boot/dos_languages.h"

#include <algorithm>
#include <string>

#include "foundation/locale/app_language.h"
#include "platform/code_page.h"
#include "platform/text_case.h"
#include "support/text/messages.h"

namespace vorx {
namespace {

constexpr int32_t kUsEnglishText = 56;

constexpr DosLanguageSettings kLanguages[] = {
    {53, u"Danish,dan,", "045", "865", "DK"},
    {54, u"Dutch,nld,belgian,dutch-belgian,nlb,", "031", "437", "NL"},
    {55, u"Eng,english-uk,uk,", "044", "437", "UK"},
    {kUsEnglishText, u"English,", "001", "437", "US"},
    {57, u"Finnish,fin,", "358", "437", "SU"},
    {58, u"French-Belgian,frb,", "032", "437", "BE"},
    {59, u"French-Canadian,frc,", "002", "863", "CF"},
    {60, u"French,fra,", "033", "437", "FR"},
    {61, u"French-Swiss,frs,", "041", "437", "SF"},
    {62, u"German,deu,german-austrian,dea,", "049", "437", "GR"},
    {63, u"German-Swiss,des,swiss,", "041", "437", "SG"},
    {64, u"Hungarian,hun,", "036", "852", "HU"},
    {65, u"Italian,ita,italian-swiss,its,", "039", "437", "IT"},
    {66, u"Norwegian,nor,norwegian-bokmal,non,norwegian-nynorsk,", "047", "865", "NO"},
    {67, u"Portuguese,ptg,portuguese-brazil,ptb,", "351", "860", "PO"},
    {68, u"Russian,rus,", "007", "866", "RU"},
    {69, u"Spanish-Mexican,esm,", "003", "437", "LA"},
    {70, u"Spanish,esp,spanish-modern,esn,", "034", "437", "SP"},
    {71, u"Swedish,sve,", "046", "437", "SV"},
    {72, u"Turkish,trk,", "090", "857", "TF"},
};

// In rising order of preference.
enum class Match { None, Part, Whole };

Match MatchLocalizedName(const DosLanguageSettings& language, std::u16string_view key) {
  const std::u16string name = LoadApiString(language.text_number);
  if (name == key) return Match::Whole;
  return name.find(key) != name.npos ? Match::Part : Match::None;
}

Match MatchNames(const DosLanguageSettings& language, std::u16string_view key) {
  const std::u16string names = u',' + std::u16string(language.names);
  if (names.find(u',' + std::u16string(key) + u',') != names.npos) return Match::Whole;
  const size_t first = names.find(key, 1);
  return first != names.npos && names[first + key.size()] == u',' ? Match::Part : Match::None;
}

}  // namespace

const DosLanguageSettings& GetDefaultDosLanguage() {
  return *std::ranges::find(kLanguages, kUsEnglishText, &DosLanguageSettings::text_number);
}

const DosLanguageSettings& LookupDosLanguageSettings(std::u16string_view key,
                                                     bool by_localized_name) {
  const DosLanguageSettings* best = &GetDefaultDosLanguage();
  if (key.empty()) return *best;
  Match best_match = Match::None;
  for (const DosLanguageSettings& language : kLanguages) {
    const Match match =
        by_localized_name ? MatchLocalizedName(language, key) : MatchNames(language, key);
    if (match > best_match) {
      best = &language;
      best_match = match;
    }
  }
  return *best;
}

const DosLanguageSettings& GetDosLanguageOfLocale(std::string_view locale_name) {
  constexpr size_t kIsoCodeLength = 2;
  std::u16string name = ConvertToWide(locale_name.substr(0, locale_name.find_first_of(".@")));
  const size_t separator = name.find(u'_');
  if (separator == kIsoCodeLength) {
    name[separator] = u'-';
    name = ToLower(FindLanguageByCulture(name, /*use_fallback=*/true).GetAbbreviation());
  } else if (separator != 0 && separator != name.npos) {
    name.resize(separator);
  } else {
    name = LoadApiString(kUsEnglishText);
  }
  return LookupDosLanguageSettings(name, /*by_localized_name=*/false);
}

}  // namespace vorx
