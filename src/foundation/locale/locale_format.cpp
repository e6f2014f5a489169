/*
 * Writes numbers, dates and times the way the locale's conventions ask, and reads dates and times
 * back. The formatting and parsing methods answer NoLocale without conventions, and on any failure
 * they leave the caller's value as it was. Parsing takes tokens off the front of a view, checks
 * their ranges and then hands the fields to Store(). In the int64_t times, -1 stands for no time,
 * and other negative values ask for an input mask in place of a text.
 */
#include "foundation/locale/locale_format.h"

#include <chrono>
#include <vector>

#include "foundation/time/portable_time.h"
#include "platform/format.h"
#include "support/text/text.h"

namespace vorx {
namespace {

using platform::DateOrder;
using platform::LocaleConventions;
using platform::NegativeStyle;
using enum LocaleResult;

constexpr std::u16string_view kDigits = u"0123456789";
constexpr int64_t kNoTime = -1;
// A real date, Thursday, 29 February 1996, so that it can be formatted like any other before
// Masked() hides its characters.
constexpr SystemTime kMaskSample = {
    .year = 1996, .month = 2, .day_of_week = 4, .day = 29, .hour = 10, .minute = 36, .second = 59};

bool IsWhitespace(char16_t c) { return kWhitespace.find(c) != kWhitespace.npos; }

bool Take(std::u16string_view& text, std::u16string_view token) {
  // An empty token must count as not taken. It would match anywhere without shortening the text,
  // and the loop in Masked() would never end.
  if (token.empty() || !text.starts_with(token)) return false;
  text.remove_prefix(token.size());
  return true;
}

std::u16string_view TakeDigits(std::u16string_view& text) {
  const std::u16string_view digits = text.substr(0, text.find_first_not_of(kDigits));
  text.remove_prefix(digits.size());
  return digits;
}

// Up to three numbers with the separator between them; none when a separator leads to no number.
std::vector<int> TakeNumbers(std::u16string_view& text, std::u16string_view separator) {
  std::vector<int> numbers;
  // "29.02.1996" gives 29, 2 and 1996, while "10:36:" gives nothing because its last separator
  // leads nowhere. The separator is taken before the count is tested, so one that follows the
  // third number is consumed too.
  do {
    const std::u16string_view digits = TakeDigits(text);
    if (digits.empty()) return {};
    numbers.push_back(ParseInt(digits));
  } while (Take(text, separator) && numbers.size() < 3);
  return numbers;
}

enum class DayHalf { NotGiven, Am, Pm };

DayHalf TakeDesignator(std::u16string_view& text, const LocaleConventions& conventions) {
  if (Take(text, conventions.am_designator)) return DayHalf::Am;
  return Take(text, conventions.pm_designator) ? DayHalf::Pm : DayHalf::NotGiven;
}

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

LocaleResult ReadTimeOfDay(std::u16string_view text, const LocaleConventions& conventions,
                           TimeOfDay& time) {
  DayHalf half = DayHalf::NotGiven;
  if (conventions.twelve_hours && conventions.designator_first) {
    half = TakeDesignator(text, conventions);
    if (half != DayHalf::NotGiven) text = TrimLeft(text, u" ");
  }
  const std::vector<int> numbers = TakeNumbers(text, conventions.time_separator);
  if (numbers.size() < 2) return Malformed;
  if (conventions.twelve_hours && !conventions.designator_first) {
    // The designator may follow a plain, a no-break or a narrow no-break space, or none at all.
    text = TrimLeft(text, u" \u00A0\u202F");
    half = TakeDesignator(text, conventions);
  }

  // Seconds are optional. Text left over behind the time is not looked at.
  time = {numbers[0], numbers[1], numbers.size() > 2 ? numbers[2] : 0};
  if (time.hour > 23 || time.minute > 59 || time.second > 59) return OutOfRange;
  // "1:05 PM" becomes 13:05, "12:30 PM" stays as it is and "12:30 AM" becomes 0:30. "13:00 PM"
  // would reach 25, which is why the hour is tested once more below.
  if (half == DayHalf::Pm && time.hour != 12) time.hour += 12;
  if (half == DayHalf::Am && time.hour == 12) time.hour = 0;
  return time.hour > 23 ? OutOfRange : Ok;
}

LocaleResult Store(CPortableTime parsed, int64_t& time) {
  // A result equal to -1 could not be told from "no time", so it is refused.
  if (parsed.IsTime64(kNoTime)) return OutOfRange;
  time = parsed.GetTime64();
  return Ok;
}

LocaleResult Store(const std::optional<std::u16string>& formatted, std::u16string& text) {
  if (!formatted) return OutOfRange;
  text = *formatted;
  return Ok;
}

// All digits of the number rounded half up to `places` decimals, without the point.
std::u16string RoundedDigits(std::u16string_view whole, std::u16string fraction, size_t places) {
  // Pads with zeros or cuts, so that exactly one digit remains behind the wanted places to decide
  // the rounding.
  fraction.resize(places + 1, u'0');
  // The zero in front takes the last carry, so the loop cannot run off the start. With 9.995 and
  // two places, "0999" becomes "1000", which FormatNumber() splits into 10 and 00.
  std::u16string digits = u'0' + std::u16string(whole) + fraction.substr(0, places);
  bool carry = fraction.back() >= u'5';
  for (auto digit = digits.rbegin(); carry; ++digit) {
    carry = *digit == u'9';
    *digit = carry ? u'0' : *digit + 1;
  }
  return digits;
}

std::u16string Grouped(std::u16string_view digits, const LocaleConventions& conventions) {
  std::u16string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Counts from the right: "1234567" in groups of 3 gets separators before the 2 and the 5. A
    // group size of 0 means no grouping and must not reach the division.
    if (i > 0 && conventions.group_size > 0 && (digits.size() - i) % conventions.group_size == 0) {
      text += conventions.thousands_separator;
    }
    text += digits[i];
  }
  return text;
}

std::u16string Negated(const std::u16string& number, NegativeStyle style) {
  if (style == NegativeStyle::Parentheses) return u"(" + number + u")";
  if (style == NegativeStyle::MinusSpace) return u"- " + number;
  if (style == NegativeStyle::MinusLast) return number + u"-";
  if (style == NegativeStyle::SpaceMinusLast) return number + u" -";
  return u"-" + number;
}

std::u16string Masked(std::u16string_view sample, std::u16string_view separator) {
  std::u16string mask;
  while (!sample.empty()) {
    if (Take(sample, separator)) {
      mask += separator;
    } else {
      mask += IsWhitespace(sample[0]) ? sample[0] : u'?';
      sample.remove_prefix(1);
    }
  }
  return mask;
}

}  // namespace

LocaleResult CLocaleFormat::FormatNumber(std::u16string& number, bool with_decimals) const {
  if (!conventions_) return NoLocale;
  // The views below point into `number`, so it may be replaced only at the very end.
  std::u16string_view rest = number;
  const bool negative = Take(rest, u"-");
  const std::u16string_view whole = TakeDigits(rest);
  const std::u16string_view fraction = Take(rest, u".") ? TakeDigits(rest) : u"";
  // The input has a fixed form, with "-" and "." whatever the locale. "5." and ".5" pass, while
  // "-", "." and grouped digits do not.
  if (!rest.empty() || (whole.empty() && fraction.empty())) return Malformed;

  const size_t places = with_decimals ? conventions_->fraction_digits : 0;
  const std::u16string digits = RoundedDigits(whole, std::u16string(fraction), places);
  const size_t point = digits.size() - places;
  std::u16string text = Grouped(TrimLeft(digits.substr(0, point), u"0"), *conventions_);
  // Trimming leaves nothing of a whole part of 0. The zero returns if the locale wants it, or if
  // there are no decimals and the text would be empty.
  if (text.empty() && (places == 0 || conventions_->fraction_has_leading_zero)) text = u"0";
  if (places > 0) text += conventions_->decimal_separator + digits.substr(point);

  // Tested after rounding, so -0.004 with two places loses its sign.
  const bool is_zero = TrimLeft(digits, u"0").empty();
  number = negative && !is_zero ? Negated(text, conventions_->negative_style) : text;
  return Ok;
}

LocaleResult CLocaleFormat::FormatTime(int64_t time, std::u16string& text) const {
  if (!conventions_) return NoLocale;
  // The parameter type RecordFormatter picks the overload that takes a SystemTime, so this does
  // not call itself.
  return FormatOrMask(time, &CLocaleFormat::FormatTime, conventions_->time_separator, text);
}

LocaleResult CLocaleFormat::FormatDate(int64_t time, std::u16string& text) const {
  if (!conventions_) return NoLocale;
  return FormatOrMask(time, &CLocaleFormat::FormatDate, conventions_->date_separator, text);
}

LocaleResult CLocaleFormat::FormatTime(const SystemTime& time, std::u16string& text) const {
  if (!conventions_) return NoLocale;
  return Store(platform::FormatLocalTime(time, conventions_->time_pattern), text);
}

LocaleResult CLocaleFormat::FormatDate(const SystemTime& time, std::u16string& text) const {
  if (!conventions_) return NoLocale;
  return Store(platform::FormatLocalDate(time, conventions_->date_pattern), text);
}

LocaleResult CLocaleFormat::FormatOrMask(int64_t time, RecordFormatter format,
                                         std::u16string_view separator,
                                         std::u16string& text) const {
  if (time == kNoTime) {
    text.clear();
    return Ok;
  }
  // A negative time formats the sample, so the mask has the layout of a real text in this locale.
  const auto fields = time < 0 ? kMaskSample : CPortableTime(time).GetSystemTime();
  const LocaleResult result = fields ? (this->*format)(*fields, text) : OutOfRange;
  if (result == Ok && time < 0) text = Masked(text, separator);
  return result;
}

LocaleResult CLocaleFormat::FormatClock(int hours, int minutes, int seconds,
                                        std::u16string& text) const {
  if (!conventions_) return NoLocale;
  const std::u16string& separator = conventions_->time_separator;
  // The values are not checked, so hours may pass 23. 5, 3 and 9 give "5:03:09", or "05:03:09"
  // with the leading zero.
  text =
      FormatStringW(conventions_->hour_has_leading_zero ? u"%02d%s%02d%s%02d" : u"%d%s%02d%s%02d",
                    hours, separator, minutes, separator, seconds);
  return Ok;
}

LocaleResult CLocaleFormat::FormatDuration(int minutes, int seconds, int fraction,
                                           std::u16string& text) const {
  if (!conventions_) return NoLocale;
  // The hour's leading zero setting is applied to the minutes here, and the point before the
  // fraction is the same in every locale.
  text = FormatStringW(conventions_->hour_has_leading_zero ? u"%02d%s%02d.%02d" : u"%d%s%02d.%02d",
                       minutes, conventions_->time_separator, seconds, fraction);
  return Ok;
}

LocaleResult CLocaleFormat::ParseTime(std::u16string_view text, int64_t& time) const {
  if (!conventions_) return NoLocale;
  TimeOfDay clock;
  // An empty text is accepted and means midnight, as the clock starts at zero.
  const LocaleResult result = text.empty() ? Ok : ReadTimeOfDay(text, *conventions_, clock);
  if (result != Ok) return result;
  // `time` is input as well as output: it supplies the date to which the clock is added, so it
  // must hold a usable time.
  const std::optional<SystemTime> date = CPortableTime(time).GetSystemTime();
  if (!date) return OutOfRange;
  return Store({date->year, date->month, date->day, clock.hour, clock.minute, clock.second}, time);
}

LocaleResult CLocaleFormat::ParseDate(std::u16string_view text, int64_t& time) const {
  if (!conventions_) return NoLocale;
  if (text.empty()) return Empty;
  text = TrimLeft(text, u" ");
  const std::vector<int> numbers = TakeNumbers(text, conventions_->date_separator);
  if (numbers.size() < 3) return Malformed;

  // Read as day, month, year, then put right. For 1996-02-29, year first, day holds 1996 and year
  // holds 29 until they are swapped.
  int day = numbers[0], month = numbers[1], year = numbers[2];
  if (conventions_->date_order == DateOrder::MonthDayYear) std::swap(day, month);
  if (conventions_->date_order == DateOrder::YearMonthDay) std::swap(day, year);
  // Also completes a two-digit year in place, so it must come before Store().
  if (!IsValidDate(day, month, year)) return OutOfRange;

  // Keeps the time of day that `time` had. If that cannot be split into fields, a default
  // SystemTime serves, where ParseTime() would fail.
  const SystemTime clock = CPortableTime(time).GetSystemTime().value_or(SystemTime());
  return Store({year, month, day, clock.hour, clock.minute, clock.second}, time);
}

bool CLocaleFormat::IsValidDate(int day, int month, int& year) {
  constexpr int kFirstYear = 1970;
  constexpr int kLastYear = 2029;
  if (day < 1 || day > 31 || month < 1 || month > 12) return false;
  // 70 to 99 become 1970 to 1999 and 0 to 69 become 2000 to 2069, of which the next test refuses
  // those past 2029.
  if (year >= 0 && year < 100) year += year < kFirstYear % 100 ? 2000 : 1900;
  // ok() turns down days that the month lacks, such as 31 April, or 29 February outside a leap
  // year.
  return year >= kFirstYear && year <= kLastYear && (std::chrono::year(year) / month / day).ok();
}

void CLocaleFormat::RemoveWhitespace(std::u16string& text) { std::erase_if(text, IsWhitespace); }

}  // namespace vorx
