// The languages in which the engine and its host applications can talk to people.
#pragma once

#include <optional>
#include <string>

#include "foundation/locale/language_table.h"
#include "platform/locale.h"

namespace vorx {

class PFile;

// A row of the language table, or the reason why there is none. Without a row, texts are empty and
// numbers are 0.
class CAppLanguage {
 public:
  static constexpr int32_t kNotFound = -1;
  static constexpr int32_t kNotSet = -2;

  constexpr CAppLanguage() = default;
  static constexpr CAppLanguage Default() { return CAppLanguage(0); }  // U.S. English
  static constexpr CAppLanguage NotFound() { return CAppLanguage(kNotFound); }
  // Nothing for an index past the table.
  static std::optional<CAppLanguage> FromIndex(int32_t index);

  int32_t GetIndex() const { return index_; }
  bool IsValid() const { return index_ >= 0; }

  uint16_t GetLangId() const { return Row().id; }
  std::u16string_view GetCultureName() const { return Row().culture; }
  std::u16string_view GetAbbreviation() const { return Row().abbreviation; }
  std::u16string_view GetPrimaryName() const { return Row().primary_name; }
  std::u16string_view GetSublanguageName() const { return Row().sublanguage_name; }
  std::u16string_view GetCountry() const { return Row().country; }
  std::u16string_view GetIsoCodeBibliographic() const { return Row().iso_bibliographic; }
  std::u16string_view GetIsoCodeTerminology() const { return Row().iso_terminology; }
  std::u16string_view GetDisplayName() const { return Row().display_name; }
  std::u16string_view GetNativeName() const { return GetDisplayName(); }  // the table has no other
  uint32_t GetAnsiCodePage() const;
  const LanguageRow& Row() const;

  bool IsDefaultLanguage() const { return *this == Default(); }
  bool IsEnglish() const;  // of the U.S., the U.K. or Australia
  bool IsSamePrimaryLanguage(CAppLanguage other) const;

  bool operator==(const CAppLanguage&) const = default;
  bool operator<(const CAppLanguage& other) const;  // by abbreviation

 private:
  constexpr explicit CAppLanguage(int32_t index) : index_(index) {}

  int32_t index_ = kNotSet;
};

// These ignore case, and answer "not set" for an empty text. With `use_fallback`, an unknown text
// of a possible length gives the language of its first two letters, or else the default.
CAppLanguage FindLanguageByCode(std::u16string_view abbreviation, bool use_fallback = false);
CAppLanguage FindLanguageByCulture(std::u16string_view culture, bool use_fallback = false);
CAppLanguage FindLanguage(std::u16string_view code_or_culture, bool use_fallback = false);

CAppLanguage FindLanguageByLangId(uint16_t id, bool use_fallback = false);
CAppLanguage FindLanguageByName(std::u16string_view display_name);

CAppLanguage GetSystemLanguage(platform::LanguageSetting setting, bool use_fallback);
// The group of the user's language; 0 when the table lacks it.
int32_t GetUserGroupNumber();

// The language to try when there are no texts in `language`: the usual variant of the same
// language. With `use_default`, that variant itself and a missing language lead to the default.
CAppLanguage GetFallbackLanguage(CAppLanguage language, bool use_default);

// The stored form is the abbreviation in three bytes, or three zeros.
bool WriteLanguageToStream(PFile& stream, CAppLanguage language);
CAppLanguage ReadLanguageFromStream(PFile& stream);

// The first existing help file of `folder` that is named after one of the two names and the
// language, its fallback or the default; else the path of `neutral_name`.
std::u16string FindHelpFile(std::u16string_view folder, std::u16string_view first_name,
                            std::u16string_view second_name, CAppLanguage language,
                            std::u16string_view neutral_name);

}  // namespace vorx
