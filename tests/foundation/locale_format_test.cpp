#include "foundation/locale/locale_format.h"

#include <gtest/gtest.h>

#include "foundation/time/portable_time.h"
#include "platform/unicode.h"

namespace vorx {
namespace {

using enum LocaleResult;

const CLocaleFormat kAmerican(platform::LocaleConventions{.date_separator = u"/",
                                                          .time_separator = u":",
                                                          .twelve_hours = true,
                                                          .am_designator = u"AM",
                                                          .pm_designator = u"PM",
                                                          .decimal_separator = u".",
                                                          .thousands_separator = u",",
                                                          .group_size = 3,
                                                          .fraction_digits = 2,
                                                          .fraction_has_leading_zero = true});

const CLocaleFormat kDotted(platform::LocaleConventions{
    .date_separator = u".",
    .date_order = platform::DateOrder::DayMonthYear,
    .time_separator = u".",
    .hour_has_leading_zero = true,
    .decimal_separator = u",",
    .fraction_digits = 1,
    .negative_style = platform::NegativeStyle::Parentheses});

int64_t Local(int year, int month, int day, int hour, int minute, int second) {
  return CPortableTime(year, month, day, hour, minute, second).GetTime64();
}

TEST(LocaleFormat, RoundsAndGroupsNumbers) {
  struct Case {
    const CLocaleFormat& format;
    std::u16string number;
    bool with_decimals;
    std::u16string expected;
  } cases[] = {
      {kAmerican, u"1234567", false, u"1,234,567"}, {kAmerican, u"-999.995", true, u"-1,000.00"},
      {kAmerican, u"-0.001", true, u"0.00"},        {kAmerican, u"007.5", false, u"8"},
      {kDotted, u"-1234.04", true, u"(1234,0)"},    {kDotted, u"0.25", true, u",3"},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.format.FormatNumber(c.number, c.with_decimals), Ok);
    EXPECT_EQ(ToUtf8(c.number), ToUtf8(c.expected));
  }
  for (std::u16string bad : {u"", u"-", u"1,5", u"1.2.3"}) {
    EXPECT_EQ(kAmerican.FormatNumber(bad, true), Malformed);
  }
}

TEST(LocaleFormat, ParsesTimesOfDay) {
  const int64_t start = Local(2005, 4, 30, 1, 2, 3);
  const auto at = [](int h, int m, int s) { return Local(2005, 4, 30, h, m, s); };
  const std::tuple<const char16_t*, LocaleResult, int64_t> cases[] = {
      {u"9:05:07", Ok, at(9, 5, 7)}, {u"9:05 PM", Ok, at(21, 5, 0)},
      {u"12:00AM", Ok, at(0, 0, 0)}, {u"12:00:01 PM", Ok, at(12, 0, 1)},
      {u"", Ok, at(0, 0, 0)},        {u"9", Malformed, start},
      {u"9:05:", Malformed, start},  {u"13:00 PM", OutOfRange, start},
      {u"9:60", OutOfRange, start},  {u"99999999999:00", OutOfRange, start},
  };
  for (const auto& [text, result, expected] : cases) {
    int64_t time = start;
    EXPECT_EQ(kAmerican.ParseTime(text, time), result) << ToUtf8(text);
    EXPECT_EQ(time, expected) << ToUtf8(text);
  }
  int64_t without_date = -2;
  EXPECT_EQ(kAmerican.ParseTime(u"9:05", without_date), OutOfRange);
  EXPECT_EQ(without_date, -2);
}

TEST(LocaleFormat, ParsesDates) {
  int64_t time = -1;
  EXPECT_EQ(kDotted.ParseDate(u" 29.02.04", time), Ok);
  EXPECT_EQ(time, Local(2004, 2, 29, 0, 0, 0));
  time += 3661;
  EXPECT_EQ(kAmerican.ParseDate(u"12/1/99", time), Ok);
  EXPECT_EQ(time, Local(1999, 12, 1, 1, 1, 1));

  EXPECT_EQ(kDotted.ParseDate(u"", time), Empty);
  for (const auto text : {u"  ", u"1.2", u"1/2/3"})
    EXPECT_EQ(kDotted.ParseDate(text, time), Malformed);
  for (const auto text : {u"31.04.2005", u"29.2.2001", u"1.1.1969", u"1.1.45", u"257.1.2000"}) {
    EXPECT_EQ(kDotted.ParseDate(text, time), OutOfRange);
  }
  EXPECT_EQ(CLocaleFormat(std::nullopt).ParseDate(u"1.1.2000", time), NoLocale);
}

TEST(LocaleFormat, WritesClocks) {
  std::u16string text;
  kAmerican.FormatClock(9, 5, 7, text);
  EXPECT_EQ(text, u"9:05:07");
  kDotted.FormatDuration(9, 5, 7, text);
  EXPECT_EQ(text, u"09.05.07");
}

TEST(LocaleFormat, ReadsBackWhatTheSystemsLocaleWrites) {
  const CLocaleFormat format;
  const int64_t time = Local(2011, 3, 25, 17, 4, 9);
  std::u16string date, clock;
  ASSERT_EQ(format.FormatDate(time, date), Ok);
  ASSERT_EQ(format.FormatTime(time, clock), Ok);
  int64_t parsed = -1;
  EXPECT_EQ(format.ParseDate(date, parsed), Ok);
  EXPECT_EQ(format.ParseTime(clock, parsed), Ok);
  EXPECT_EQ(parsed, time) << ToUtf8(date + u' ' + clock);

  EXPECT_EQ(format.FormatTime(-2, clock), Ok);
  EXPECT_TRUE(clock.starts_with(u"??:??:??")) << ToUtf8(clock);
  EXPECT_EQ(format.FormatTime(-1, clock), Ok);
  EXPECT_EQ(clock, u"");
}

}  // namespace
}  // namespace vorx
