/*
 * Finds rows of the language table by abbreviation, culture, id, name or system setting, searching
 * from the top, so that the table's order decides between several matches. Results travel as an
 * index, where a negative one means that there is no row. With a fallback, a search goes from the
 * exact match to the first row of the same language and then to the default. The stream functions
 * and the help file search build on these lookups.
 */
#include "foundation/locale/app_language.h"

#include <algorithm>
#include <array>

#include "foundation/files/pfile.h"
#include "foundation/paths/path_syntax.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/text_case.h"
#include "support/text/text.h"

namespace vorx {
namespace {

constexpr size_t kAbbreviationLength = 3;
constexpr size_t kShortestCulture = 5;
constexpr size_t kLongestCulture = 19;

// Without a match the index equals the table's size, which FromIndex() refuses, and that becomes
// NotFound().
CAppLanguage FindRow(auto matches) {
  const auto table = LanguageTable();
  const auto index = std::ranges::find_if(table, matches) - table.begin();
  return CAppLanguage::FromIndex(index).value_or(CAppLanguage::NotFound());
}

CAppLanguage OrDefault(CAppLanguage language) {
  return language.IsValid() ? language : CAppLanguage::Default();
}

CAppLanguage FindByColumn(std::u16string_view LanguageRow::*column, std::u16string_view text,
                          bool use_fallback) {
  const CAppLanguage exact =
      FindRow([&](const LanguageRow& row) { return EqualsNoCase(row.*column, text); });
  if (exact.IsValid() || !use_fallback) return exact;
  // Lowered because starts_with() minds the case, so this relies on cultures that begin in lower
  // case. An unknown "DE-xx" gives "de" and the first row whose culture starts with it.
  const std::u16string letters = ToLower(text.substr(0, 2));
  return OrDefault(
      FindRow([&](const LanguageRow& row) { return row.culture.starts_with(letters); }));
}

// The first row of the same language, unless it is the variant to avoid.
CAppLanguage FindUsualVariant(const LanguageRow& language, uint16_t avoided_sublanguage) {
  // The id holds both parts: 0x0C07 is primary language 7 and sublanguage 3. If the first row for
  // 7 is 0x0407, its sublanguage is 1, so avoiding 3 answers that row and avoiding 1 answers the
  // default. A missing row has sublanguage 0 and ends at the default either way.
  const CAppLanguage first = FindRow([&](const LanguageRow& row) {
    return row.primary_language() == language.primary_language();
  });
  return first.Row().sublanguage() == avoided_sublanguage ? CAppLanguage::Default()
                                                          : OrDefault(first);
}

bool IsFile(std::u16string_view path) {
  platform::FileFacts facts;
  return platform::QueryFile(path, &facts) == platform::kSuccess && facts.is_regular();
}

}  // namespace

std::optional<CAppLanguage> CAppLanguage::FromIndex(int32_t index) {
  // Only the upper end is checked, so kNotFound and kNotSet pass through unchanged.
  if (index >= std::ssize(LanguageTable())) return std::nullopt;
  return CAppLanguage(index);
}

const LanguageRow& CAppLanguage::Row() const {
  // Static, because a reference to it is returned. It lets the getters work without a check of
  // their own.
  static constexpr LanguageRow kNoRow;
  return IsValid() ? LanguageTable()[index_] : kNoRow;
}

uint32_t CAppLanguage::GetAnsiCodePage() const {
  return IsValid() ? platform::GetAnsiCodePageOfLanguage(GetLangId()) : 0;
}

bool CAppLanguage::IsEnglish() const {
  const std::u16string_view code = GetAbbreviation();
  return code == u"ENU" || code == u"ENG" || code == u"ENA";
}

bool CAppLanguage::IsSamePrimaryLanguage(CAppLanguage other) const {
  // Two languages without a row both have primary language 0 and so count as the same.
  return Row().primary_language() == other.Row().primary_language();
}

bool CAppLanguage::operator<(const CAppLanguage& other) const {
  return GetAbbreviation() < other.GetAbbreviation();
}

CAppLanguage FindLanguageByCode(std::u16string_view abbreviation, bool use_fallback) {
  if (abbreviation.empty()) return {};
  if (abbreviation.size() != kAbbreviationLength) return CAppLanguage::NotFound();
  return FindByColumn(&LanguageRow::abbreviation, abbreviation, use_fallback);
}

CAppLanguage FindLanguageByCulture(std::u16string_view culture, bool use_fallback) {
  if (culture.empty()) return {};
  // The length is checked before any fallback, so "en" is not found even when use_fallback is set.
  if (culture.size() < kShortestCulture || culture.size() > kLongestCulture) {
    return CAppLanguage::NotFound();
  }
  return FindByColumn(&LanguageRow::culture, culture, use_fallback);
}

CAppLanguage FindLanguage(std::u16string_view code_or_culture, bool use_fallback) {
  const CAppLanguage language = FindLanguageByCode(code_or_culture);
  return language.IsValid() ? language : FindLanguageByCulture(code_or_culture, use_fallback);
}

CAppLanguage FindLanguageByLangId(uint16_t id, bool use_fallback) {
  const CAppLanguage exact = FindRow([&](const LanguageRow& row) { return row.id == id; });
  // The id may be missing from the table, so a row holding nothing else stands in to carry its
  // primary language.
  return exact.IsValid() || !use_fallback ? exact : FindUsualVariant({.id = id}, 0);
}

CAppLanguage FindLanguageByName(std::u16string_view display_name) {
  return FindRow([&](const LanguageRow& row) { return row.display_name == display_name; });
}

CAppLanguage GetSystemLanguage(platform::LanguageSetting setting, bool use_fallback) {
  const platform::SystemLanguage language = platform::GetLanguageSetting(setting);
  if (language.culture.empty()) return FindLanguageByLangId(language.id, use_fallback);
  // Skips the length check of FindLanguageByCulture(), so a short system name such as "en" can
  // still reach the fallback by its first two letters.
  return FindByColumn(&LanguageRow::culture, language.culture, use_fallback);
}

int32_t GetUserGroupNumber() {
  return GetSystemLanguage(platform::LanguageSetting::User, /*use_fallback=*/false).Row().group;
}

CAppLanguage GetFallbackLanguage(CAppLanguage language, bool use_default) {
  if (!language.IsValid()) return use_default ? CAppLanguage::Default() : language;
  const LanguageRow& row = language.Row();
  if (!row.fallback_culture.empty()) return FindLanguageByCulture(row.fallback_culture, true);
  // Avoiding the language's own sublanguage keeps the usual variant from being its own fallback.
  // Without use_default it does come back as itself.
  return FindUsualVariant(row, use_default ? row.sublanguage() : 0);
}

bool WriteLanguageToStream(PFile& stream, CAppLanguage language) {
  std::array<char, kAbbreviationLength> stored{};
  // The copy has no limit of its own, so no abbreviation in the table may be longer than the
  // array. A language without a row leaves the zeros.
  std::ranges::copy(language.GetAbbreviation(), stored.begin());
  return stream.WriteAll(stored.data(), stored.size());
}

CAppLanguage ReadLanguageFromStream(PFile& stream) {
  std::array<char, kAbbreviationLength> stored{};
  if (!stream.ReadExactly(stored.data(), stored.size())) return CAppLanguage::NotFound();
  // Three zeros become an empty text, so a language stored without a row is read back as "not
  // set", even if it was "not found".
  const std::string_view code = UpToTerminator({stored.data(), stored.size()});
  return FindLanguageByCode(ConvertToWide(code, CodePage::Latin1));
}

std::u16string FindHelpFile(std::u16string_view folder, std::u16string_view first_name,
                            std::u16string_view second_name, CAppLanguage language,
                            std::u16string_view neutral_name) {
  const CAppLanguage fallback = GetFallbackLanguage(language, /*use_default=*/false);
  // The order of the loops is the order of preference, with up to 24 paths tried. A culture name
  // for the default language wins over an abbreviation for the wanted one, and .shlp wins over
  // .chm only within the same language. A candidate without a row adds no text, so the bare name
  // is tried.
  for (const auto column : {&LanguageRow::culture, &LanguageRow::abbreviation}) {
    for (const CAppLanguage candidate : {language, fallback, CAppLanguage::Default()}) {
      for (const std::u16string_view extension : {u".shlp", u".chm"}) {
        for (const std::u16string_view name : {first_name, second_name}) {
          const std::u16string path =
              JoinPath(folder, name).append(candidate.Row().*column).append(extension);
          if (IsFile(path)) return path;
        }
      }
    }
  }
  return JoinPath(folder, neutral_name);
}

}  // namespace vorx
