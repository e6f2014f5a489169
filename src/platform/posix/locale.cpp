#include "platform/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "platform/code_page.h"
#include "platform/flags.h"
#include "platform/unicode.h"

namespace vorx::platform {
namespace {

constexpr std::u16string_view kDigits = u"0123456789";

// POSIX does not list separators and orders, so they are read off this moment as the locale writes
// it. No two of its fields look alike.
constexpr SystemTime kSample = {
    .year = 1987, .month = 11, .day = 23, .hour = 4, .minute = 56, .second = 30};

std::u16string Item(nl_item item) { return FromUtf8(nl_langinfo(item)); }

bool IsUnsetLocale(std::string_view name) {
  return name == "C" || name == "POSIX" || name.starts_with("C.");
}

// What stands between the first two numbers.
std::u16string FirstSeparator(std::u16string_view text) {
  const size_t start = text.find_first_not_of(kDigits, text.find_first_of(kDigits));
  if (start == text.npos) return {};
  return std::u16string(text.substr(start, text.find_first_of(kDigits, start) - start));
}

void ReadDateConventions(LocaleConventions& conventions) {
  conventions.date_pattern = Item(D_FMT);
  const std::u16string sample = FormatLocalDate(kSample, conventions.date_pattern).value_or(u"");
  conventions.date_separator = FirstSeparator(sample);
  const size_t day = sample.find(u"23");
  conventions.date_order = sample.find(u"87") < day   ? DateOrder::YearMonthDay
                           : sample.find(u"11") < day ? DateOrder::MonthDayYear
                                                      : DateOrder::DayMonthYear;
}

void ReadTimeConventions(LocaleConventions& conventions) {
  conventions.time_pattern = Item(T_FMT);
  conventions.am_designator = Item(AM_STR);
  conventions.pm_designator = Item(PM_STR);
  const std::u16string sample = FormatLocalTime(kSample, conventions.time_pattern).value_or(u"");
  conventions.time_separator = FirstSeparator(sample);
  conventions.hour_has_leading_zero = sample.find(u"04") != sample.npos;
  const size_t designator =
      conventions.am_designator.empty() ? sample.npos : sample.find(conventions.am_designator);
  conventions.twelve_hours = designator != sample.npos;
  conventions.designator_first = designator == 0;
}

void ReadNumberConventions(LocaleConventions& conventions) {
  conventions.decimal_separator = Item(RADIXCHAR);
  conventions.fraction_digits = 2;
  conventions.fraction_has_leading_zero = true;
  if (IsUnsetLocale(nl_langinfo(NL_LOCALE_NAME(LC_NUMERIC)))) {
    // A program that chose no locale gets numbers as an English Windows writes them.
    conventions.thousands_separator = u",";
    conventions.group_size = 3;
  } else {
    conventions.thousands_separator = Item(THOUSEP);
    const signed char first_group = *nl_langinfo(GROUPING);
    conventions.group_size = first_group > 0 && first_group != SCHAR_MAX ? first_group : 0;
  }
}

std::optional<std::u16string> FormatFields(const SystemTime& time, const std::u16string& pattern) {
  const std::tm fields = {.tm_sec = time.second,
                          .tm_min = time.minute,
                          .tm_hour = time.hour,
                          .tm_mday = time.day,
                          .tm_mon = time.month - 1,
                          .tm_year = time.year - kTmBaseYear,
                          .tm_wday = time.day_of_week};
  char text[256];
  const size_t length = std::strftime(text, sizeof text, ToUtf8(pattern).c_str(), &fields);
  if (length == 0) return std::nullopt;
  return FromUtf8({text, length});
}

std::string_view FirstSetVariable(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "C";
}

}  // namespace

std::optional<LocaleConventions> ReadLocaleConventions() {
  LocaleConventions conventions;
  ReadDateConventions(conventions);
  ReadTimeConventions(conventions);
  ReadNumberConventions(conventions);
  return conventions;
}

std::optional<std::u16string> FormatLocalDate(const SystemTime& time,
                                              const std::u16string& pattern) {
  const bool is_date = time.month <= 12 && time.day <= 31 &&
                       (std::chrono::year(time.year) / time.month / time.day).ok();
  return is_date ? FormatFields(time, pattern) : std::nullopt;
}

std::optional<std::u16string> FormatLocalTime(const SystemTime& time,
                                              const std::u16string& pattern) {
  const bool is_time = time.hour < 24 && time.minute < 60 && time.second < 60;
  return is_time ? FormatFields(time, pattern) : std::nullopt;
}

SystemLanguage GetLanguageSetting(LanguageSetting setting) {
  const std::string_view name = setting == LanguageSetting::User
                                    ? FirstSetVariable({"LC_ALL", "LC_TIME", "LANG"})
                                : setting == LanguageSetting::UserInterface
                                    ? FirstSetVariable({"LC_ALL", "LC_MESSAGES", "LANG"})
                                    : FirstSetVariable({"LANG"});
  if (IsUnsetLocale(name)) return {.culture = u"en-US"};
  std::u16string culture = FromUtf8(name.substr(0, name.find_first_of(".@")));
  std::ranges::replace(culture, u'_', u'-');
  return {.culture = culture};
}

uint32_t GetAnsiCodePageOfLanguage(uint16_t) { return ToNumber(CodePage::Utf8); }

}  // namespace vorx::platform
