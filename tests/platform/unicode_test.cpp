/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions, with sound and with
 * malformed text.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>

namespace vorx {
namespace {

TEST(Unicode, ConvertsEveryLengthBothWays) {
  // The four characters take one, two, three and four bytes in UTF-8, and the last takes two units
  // in UTF-16.
  EXPECT_EQ(ToUtf8(u"aé€😀"), "aé€😀");
  EXPECT_TRUE(FromUtf8("aé€😀") == u"aé€😀");
}

TEST(Unicode, ReplacesWhatIsMalformed) {
  // Neither half of a surrogate pair has its partner beside it, so each is replaced on its own.
  EXPECT_EQ(ToUtf8(std::u16string{0xD800, u'a', 0xDC00}), "\uFFFDa\uFFFD");
  for (const char* two_bad_bytes : {"\xC0\x80", "\xE2\x82", "\x80\xFF"}) {
    EXPECT_TRUE(FromUtf8(two_bad_bytes) == u"\uFFFD\uFFFD");
  }
}

}  // namespace
}  // namespace vorx
