#include "platform/locale.h"

#include <windows.h>

#include <bit>

#include "platform/win32/wide_text.h"

namespace vorx::platform {
namespace {

constexpr int kLongestText = 256;

// Reads the items of one locale and remembers whether any was missing.
class LocaleReader {
 public:
  explicit LocaleReader(LCID locale) : locale_(locale) {}

  std::u16string Text(LCTYPE item) {
    wchar_t text[kLongestText] = {};
    if (GetLocaleInfoW(locale_, item, text, kLongestText) == 0) complete_ = false;
    return AsUtf16(text);
  }

  // The digits at the start: 3 for the grouping "3;0".
  int Number(LCTYPE item) { return _wtoi(AsWide(Text(item))); }

  bool complete() const { return complete_; }

 private:
  const LCID locale_;
  bool complete_ = true;
};

std::optional<std::u16string> FormatWith(decltype(GetDateFormatW)& format, const SystemTime& time,
                                         const std::u16string& pattern) {
  const auto fields = std::bit_cast<SYSTEMTIME>(time);
  wchar_t text[kLongestText];
  if (!format(GetThreadLocale(), 0, &fields, AsWide(pattern), text, kLongestText)) return {};
  return AsUtf16(text);
}

}  // namespace

std::optional<LocaleConventions> ReadLocaleConventions() {
  LocaleReader reader(GetThreadLocale());
  const LocaleConventions conventions = {
      .date_separator = reader.Text(LOCALE_SDATE),
      .date_order = static_cast<DateOrder>(reader.Number(LOCALE_IDATE)),
      .date_pattern = reader.Text(LOCALE_SSHORTDATE),
      .time_separator = reader.Text(LOCALE_STIME),
      .twelve_hours = reader.Number(LOCALE_ITIME) == 0,
      .designator_first = reader.Number(LOCALE_ITIMEMARKPOSN) == 1,
      .hour_has_leading_zero = reader.Number(LOCALE_ITLZERO) == 1,
      .am_designator = reader.Text(LOCALE_S1159),
      .pm_designator = reader.Text(LOCALE_S2359),
      .time_pattern = reader.Text(LOCALE_STIMEFORMAT),
      .decimal_separator = reader.Text(LOCALE_SDECIMAL),
      .thousands_separator = reader.Text(LOCALE_STHOUSAND),
      .group_size = reader.Number(LOCALE_SGROUPING),
      .fraction_digits = reader.Number(LOCALE_IDIGITS),
      .fraction_has_leading_zero = reader.Number(LOCALE_ILZERO) == 1,
      .negative_style = static_cast<NegativeStyle>(reader.Number(LOCALE_INEGNUMBER)),
  };
  if (!reader.complete() || conventions.date_order > DateOrder::YearMonthDay) return std::nullopt;
  return conventions;
}

std::optional<std::u16string> FormatLocalDate(const SystemTime& time,
                                              const std::u16string& pattern) {
  return FormatWith(GetDateFormatW, time, pattern);
}

std::optional<std::u16string> FormatLocalTime(const SystemTime& time,
                                              const std::u16string& pattern) {
  return FormatWith(GetTimeFormatW, time, pattern);
}

SystemLanguage GetLanguageSetting(LanguageSetting setting) {
  switch (setting) {
    case LanguageSetting::System: return {GetSystemDefaultLangID()};
    case LanguageSetting::User: return {GetUserDefaultLangID()};
    case LanguageSetting::SystemInterface: return {GetSystemDefaultUILanguage()};
    case LanguageSetting::UserInterface: return {GetUserDefaultUILanguage()};
  }
  return {};
}

uint32_t GetAnsiCodePageOfLanguage(uint16_t language_id) {
  return LocaleReader(MAKELCID(language_id, SORT_DEFAULT)).Number(LOCALE_IDEFAULTANSICODEPAGE);
}

}  // namespace vorx::platform
