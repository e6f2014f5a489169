/*
 * Checks the text helpers on edge cases and the registry wrapper on a scratch key.
 */
#include "support/text/text.h"

#include <gtest/gtest.h>

#include "support/registry_key.h"
#include "tests/support/scratch_registry_key.h"

namespace vorx {
namespace {

TEST(Text, TrimsReplacesAndCopies) {
  EXPECT_EQ(Trim(u" \t a b\r\n"), u"a b");
  EXPECT_EQ(Trim(u"  "), u"");

  std::u16string text = u"a\r\r\nb\r\n";
  // The scan does not go back over its own result: the first carriage return and the new line feed
  // form another match, which stays.
  EXPECT_EQ(ReplaceAll(text, u"\r\n", u"\n"), 2u);
  EXPECT_EQ(text, u"a\r\nb\n");

  // Filled with ones, so that the terminator in the last place must have been written by the copy.
  char16_t field[4] = {1, 1, 1, 1};
  EXPECT_EQ(CopyText(field, u"abcdef"), 3u);
  EXPECT_EQ(std::u16string_view(field), u"abc");
}

TEST(Text, ParsesNumbersWithoutOverflow) {
  // Leading blanks are skipped, parsing stops at the first other character, and values out of
  // range are clamped.
  EXPECT_EQ(ParseInt(u" -12x3"), -12);
  EXPECT_EQ(ParseInt(u"x"), 0);
  EXPECT_EQ(ParseInt(u"99999999999999999999999"), INT32_MAX);
  EXPECT_EQ(ParseInt(u"-2147483648"), INT32_MIN);
}

TEST(FReg, CreatesOnlyWhenAskedAndAnswersDefaults) {
  const test::ScratchRegistryKey scratch;
  const FReg missing(scratch.key(), u"Port 0");
  // Without the third argument a missing key is not created, so writes fail and reads give the
  // default.
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.GetInt(u"Number", -1), -1);
  EXPECT_FALSE(missing.SetDWORD(u"Number", 1));

  EXPECT_TRUE(FReg(scratch.key(), u"Port 1", true).SetString(u"Text", u"7"));
  EXPECT_TRUE(FReg(scratch.key(), u"Other", true).IsValid());
  const FReg parent(RegistryRoot::CurrentUser, scratch.path());
  // The pattern ignores case. Port 0 was never created and is not listed.
  EXPECT_EQ(parent.FindKeys(u"port*"), std::vector<BinChar>{u"Port 1"});
  EXPECT_EQ(FReg(parent, u"Port 1", false).GetString(u"Text").ToInt(), 7);
  // A value stored as text is no DWORD, so the default is returned.
  EXPECT_EQ(FReg(parent, u"Port 1", false).GetDWORD(u"Text", 5), 5u);
}

}  // namespace
}  // namespace vorx
