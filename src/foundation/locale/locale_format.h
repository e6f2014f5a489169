#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/locale.h"

namespace vorx {

enum class LocaleResult {
  Ok = 0,
  Malformed = -1,
  Empty = -2,
  NoLocale = -3,
  OutOfRange = -4,
};

// Writes and reads numbers, dates and times the user's way. Times are seconds since 1970, shown as
// local time. An output is changed only on success.
class CLocaleFormat {
 public:
  // Reads the calling thread's conventions, once.
  CLocaleFormat() : CLocaleFormat(platform::ReadLocaleConventions()) {}
  explicit CLocaleFormat(std::optional<platform::LocaleConventions> conventions)
      : conventions_(std::move(conventions)) {}

  bool IsValid() const { return conventions_.has_value(); }

  // Rounds and groups a plain number such as "-1234.5".
  LocaleResult FormatNumber(std::u16string& number, bool with_decimals) const;

  // The time -1 gives an empty text, any other negative time a mask such as "??:??:??".
  LocaleResult FormatTime(int64_t time, std::u16string& text) const;
  LocaleResult FormatDate(int64_t time, std::u16string& text) const;
  LocaleResult FormatTime(const platform::SystemTime& time, std::u16string& text) const;
  LocaleResult FormatDate(const platform::SystemTime& time, std::u16string& text) const;

  LocaleResult FormatClock(int hours, int minutes, int seconds, std::u16string& text) const;
  LocaleResult FormatDuration(int minutes, int seconds, int fraction, std::u16string& text) const;

  // Replaces the time of day of `time`, which must not be negative: it has no date then. An empty
  // text is midnight.
  LocaleResult ParseTime(std::u16string_view text, int64_t& time) const;
  // Replaces the date of `time`. A negative time counts as midnight.
  LocaleResult ParseDate(std::u16string_view text, int64_t& time) const;

  // Only the years 1970 to 2029 pass. A year of two digits is completed.
  static bool IsValidDate(int day, int month, int& year);
  static void RemoveWhitespace(std::u16string& text);

 private:
  using RecordFormatter = LocaleResult (CLocaleFormat::*)(const platform::SystemTime&,
                                                          std::u16string&) const;

  LocaleResult FormatOrMask(int64_t time, RecordFormatter format, std::u16string_view separator,
                            std::u16string& text) const;

  std::optional<platform::LocaleConventions> conventions_;
};

}  // namespace vorx
