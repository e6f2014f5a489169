// The user's language and ways of writing numbers, dates and times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/calendar.h"

namespace vorx::platform {

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

enum class NegativeStyle {
  Parentheses,    // (1.1)
  MinusFirst,     // -1.1
  MinusSpace,     // - 1.1
  MinusLast,      // 1.1-
  SpaceMinusLast  // 1.1 -
};

struct LocaleConventions {
  std::u16string date_separator;
  DateOrder date_order = DateOrder::MonthDayYear;
  std::u16string date_pattern;  // in the system's own notation, for FormatLocalDate()

  std::u16string time_separator;
  bool twelve_hours = false;
  bool designator_first = false;
  bool hour_has_leading_zero = false;
  std::u16string am_designator;
  std::u16string pm_designator;
  std::u16string time_pattern;  // likewise, for FormatLocalTime()

  std::u16string decimal_separator;
  std::u16string thousands_separator;
  int group_size = 0;  // 0: digits are not grouped
  int fraction_digits = 0;
  bool fraction_has_leading_zero = false;
  NegativeStyle negative_style = NegativeStyle::MinusFirst;
};

// Those of the calling thread's locale; nothing when any of them cannot be read.
std::optional<LocaleConventions> ReadLocaleConventions();

// Nothing when the fields name no date or time.
std::optional<std::u16string> FormatLocalDate(const SystemTime& time,
                                              const std::u16string& pattern);
std::optional<std::u16string> FormatLocalTime(const SystemTime& time,
                                              const std::u16string& pattern);

enum class LanguageSetting { System, User, SystemInterface, UserInterface };

// Windows knows a language by its id, Linux by its culture name ("de-DE"); the other stays unset.
struct SystemLanguage {
  uint16_t id = 0;
  std::u16string culture;
};
SystemLanguage GetLanguageSetting(LanguageSetting setting);

// The ANSI code page that goes with a Windows language id; 0 when there is none.
uint32_t GetAnsiCodePageOfLanguage(uint16_t language_id);

}  // namespace vorx::platform
