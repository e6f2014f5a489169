/*
 * Checks formatting, code page conversion, case mapping and wildcards. Where the formatter should
 * agree with the C library, snprintf supplies the expected text; where Microsoft's meanings
 * differ, fixed strings do. Many cases pass broken or unfitting input, because these functions
 * must then still return a defined result.
 */
#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/format.h"
#include "platform/text_case.h"

namespace vorx {
namespace {

using namespace std::string_literals;

TEST(Format, AgreesWithTheCLibrary) {
  const auto check = [](const char* format, auto value) {
    char expected[400];
    std::snprintf(expected, sizeof expected, format, value);
    EXPECT_EQ(FormatStringA(format, value), expected) << format;
  };
  for (const char* format : {"%d", "%5d|", "%-5d|", "%05d", "%+d", "% d", "%.3d", "%.0d", "%08.3d",
                             "%u", "%x", "%#X", "%#010x", "%.8X", "%#o", "%hd", "%hu", "%d%%"}) {
    // Zero prints no digits with "%.0d", and INT32_MIN has no positive counterpart in an int.
    for (const int value : {0, 7, -42, 70000, INT32_MIN}) check(format, value);
  }
  for (const char* format : {"%f", "%.1f", "%.0f", "%8.2f", "%-8.2f|", "%08.2f", "%+.2f"}) {
    for (const double value : {0.0, 2.26, -1234.567}) check(format, value);
  }
  for (const char* format : {"%s", "%8s|", "%-8.3s|", "%.0s"}) check(format, "disc");
}

TEST(Format, HasMicrosoftsMeanings) {
  // In the wide function %s takes wide text and %S narrow; in the narrow function at the end %S
  // takes wide text. The prefixes h and l fix the width in both.
  EXPECT_EQ(FormatStringW(u"%s %S %hs %ls", u"wide", "narrow", "n"s, u"\u00E9"s),
            u"wide narrow n \u00E9");
  EXPECT_EQ(FormatStringW(u"%I64d %I64u %I64x", INT64_MIN, UINT64_MAX, uint64_t{1} << 40),
            u"-9223372036854775808 18446744073709551615 10000000000");
  // %ld reads 32 bits with a sign, so UINT32_MAX becomes -1. %I64d widens the unsigned value first
  // and keeps 4294967295.
  EXPECT_EQ(FormatStringW(u"%ld %I64d %c", UINT32_MAX, UINT32_MAX, u'\u4E2D'),
            u"-1 4294967295 \u4E2D");
  // A negative width from an argument aligns to the left: -3 turns 2 into "2" and two spaces.
  EXPECT_EQ(FormatStringW(u"%*d|%*d|%.*s", 3, 1, -3, 2, 2, u"abc"), u"  1|2  |ab");
  EXPECT_EQ(FormatStringA("[ %S ]", u"text"), "[ text ]");
}

TEST(Format, SurvivesFormatsThatDoNotFitTheArguments) {
  // The argument's own type wins over the letter: %s prints 5 and %d prints "five". The third
  // field has no argument and stays empty, %n stores nothing and leaves its letter, and the last %
  // vanishes.
  EXPECT_EQ(FormatStringW(u"%s %d %s|%n%", 5, u"five"), u"5 five |n");
  EXPECT_EQ(FormatStringW(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
  // This width is still carried out; one that is far too large gives the fixed message instead of
  // text.
  EXPECT_EQ(FormatStringW(u"%262143d", 1).size(), 262143u);
  EXPECT_EQ(FormatStringW(u"%99999999999d", 1), u" === insuff. memory to format-string === ");
}

TEST(CodePages, ConvertBothWays) {
  const struct {
    CodePage page;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {CodePage::Windows1252, "\x80 \xE9\0x"s, u"\u20AC \u00E9\0x"s},
      {CodePage::ShiftJis, "\x93\xFA\x96\x7B\\\xB1", u"\u65E5\u672C\\\uFF71"},
      {CodePage::Utf8, "\xF0\x9F\x92\xBF", u"\U0001F4BF"},
      {CodePage::DosUs, "\x82", u"\u00E9"},
      {CodePage::Ansi, "", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertToWide(c.bytes, c.page), c.text);
    EXPECT_EQ(ConvertToNarrow(c.text, c.page), c.bytes);
  }
}

TEST(CodePages, CarryOnPastWhatTheyCannotConvert) {
  // The last symbol is two UTF-16 units and gives two question marks.
  EXPECT_EQ(ConvertToNarrow(u"a\u65E5b\U0001F4BFc", CodePage::Windows1252), "a?b??c");
  EXPECT_EQ(ConvertToWide("a\x93", CodePage::ShiftJis).size(), 2u);  // half a character
  EXPECT_EQ(ConvertToNarrow(ConvertToWide("not UTF-8: \xE9")), "not UTF-8: \xE9");
  const auto unknown = static_cast<CodePage>(12345);
  // With an unknown page a byte is widened with its sign, 0xE9 to 0xFFE9, and a character is cut
  // to its low byte, 0x0142 to 0x42, which is "B".
  EXPECT_EQ(ConvertToWide("a\xE9", unknown), u"a\uFFE9");
  EXPECT_EQ(ConvertToNarrow(u"a\u0142", unknown), "aB");
}

// Windows would otherwise take a similar character, and a name from a disc could become a path.
TEST(CodePages, CanConvertWithoutSimilarCharacters) {
  const std::u16string name = u"..\uFF3C..\u2215\uFF43\uFF4F\uFF4E\uFF0E\u00E9";
  EXPECT_EQ(ConvertToNarrowExactly(name, CodePage::Windows1252), "..?..?????\xE9");
  // Shift-JIS has a code of its own for the wide backslash, so this is an exact conversion.
  EXPECT_EQ(ConvertToNarrowExactly(u"\uFF3C\u65E5", CodePage::ShiftJis), "\x81\x5F\x93\xFA");
  EXPECT_EQ(ConvertToNarrowExactly(u"\U0001F4BF", CodePage::Utf8), "\xF0\x9F\x92\xBF");
}

TEST(TextCase, MapsOnlyLettersThatHaveAPartner) {
  EXPECT_EQ(ToUpper(u"a\u00E9\u00FF\u0142\u044F\uFF41 \u00DF\u00F7\u0131"),
            u"A\u00C9\u0178\u0141\u042F\uFF21 \u00DF\u00F7\u0131");
  EXPECT_EQ(ToLower(u"Z\u00C9\u0141\u0142\u212A"), u"z\u00E9\u0142\u0142\u212A");
  // The characters ` and { are the direct neighbours of a and z in ASCII, which tests both ends of
  // the range.
  EXPECT_EQ(ToUpperAscii(u"az\u00E9`{1"), u"AZ\u00E9`{1");
}

TEST(TextCase, ComparesInLowerCase) {
  EXPECT_TRUE(EqualsNoCase(u"VIDEO_TS \u00C9", u"video_ts \u00E9"));
  // The underscore lies between the capitals and the small letters, so it sorts before A only when
  // both sides are lowered.
  EXPECT_LT(CompareNoCase(u"_", u"A"), 0);
  EXPECT_LT(CompareNoCase(u"ab", u"ABC"), 0);
  EXPECT_GT(CompareNoCase(u"B", u"a"), 0);
}

TEST(TextCase, MatchesWildcards) {
  // For "*1" the star has to run past the first 1, as the pattern must reach the end of the text.
  for (const auto pattern : {u"*", u"scsi*", u"*P?rt*1", u"Scsi Port 11**", u"*1"}) {
    EXPECT_TRUE(MatchesWildcard(u"Scsi Port 11", pattern));
  }
  // A question mark needs exactly one character, and a pattern without a star has to cover the
  // whole text.
  for (const auto pattern : {u"", u"scsi", u"*11?", u"?Scsi*"}) {
    EXPECT_FALSE(MatchesWildcard(u"Scsi Port 11", pattern));
  }
}

}  // namespace
}  // namespace vorx
