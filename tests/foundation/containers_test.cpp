/*
 * Pins down what the text classes, arrays, bit array and track-mode tables do with out-of-range
 * indices, null pointers and damaged stored data. Depending on the class, the answer is false, -1,
 * a clipped result or, for a CMyString made from null, an exception.
 */
#include <gtest/gtest.h>

#include "foundation/containers/bit_array.h"
#include "foundation/containers/dyn_array.h"
#include "foundation/files/mem_pfile.h"
#include "foundation/text/counted_string.h"
#include "foundation/track_mode.h"

namespace vorx {
namespace {

TEST(BasicString, ClipsIndicesToTheText) {
  CBasicString<char16_t> text = u"abcab";
  // An empty search text is found at its start index, but not at the end of the text. Searching
  // backwards for 0 finds the terminator at index 5.
  EXPECT_EQ(
      (std::array{text.Find(u"ab", 1), text.Find(u"", 2), text.Find(u"", 5), text.Find(nullptr),
                  text.FindChar(u'a', -1), text.ReverseFindChar(u'a'), text.ReverseFindChar(0)}),
      (std::array{3, 2, -1, -1, -1, 3, 5}));
  EXPECT_EQ(
      text.Left(9) + u'|' + text.Right(2) + u'|' + text.Mid(5) + text.Right(0) + text.Mid(1, 2),
      u"abcab|ab|bc");
  // The argument points into the text's own buffer, which may move as the text grows.
  text.Append(text.c_str());
  EXPECT_EQ(text.CompareNoCaseNarrowText("ABCABabcab"), 0);
  EXPECT_EQ(FormatWString(text, u"%20000d", 1), 16383);
  EXPECT_EQ(CBasicString<char>(CodePage::Windows1252, u"\u00E9"), "\xE9");
}

TEST(BasicString, ComparesRawTexts) {
  // Units compare as unsigned, so 0xFF00 is above b, and a null text sorts before an empty one.
  EXPECT_EQ((std::array{WideStrNCmp(u"abc", u"abd", 2), WideStrNCmp(u"ab", u"abc"),
                        WideStrNCmp(u"\uFF00", u"b"), WideStrNCmp(nullptr, u""),
                        WideStrNCmp(nullptr, nullptr)}),
            (std::array{0, -1, 1, -1, 0}));
}

TEST(CountedString, HasItsOwnEdgeCases) {
  EXPECT_THROW(CMyString<char>(static_cast<const char*>(nullptr)), MYSTR_EXCEPTION);
  CMyString<char> text(std::string("abc\0d", 5));
  text.Reverse();
  EXPECT_EQ(text.GetLength(), 3);
  // The reversed text is cba and Left(2) gives cb, so the a in front comes from an index out of
  // range, which is not simply clipped to nothing here.
  EXPECT_EQ(text.Mid(7, 2) + text.Left(-1) + text.Left(2), "acb");
  EXPECT_EQ(text.Find('d'), -1);
}

TEST(CountedString, DoesNotTrustAStoredCount) {
  CMemPFile file;
  ASSERT_TRUE(CMyString<char16_t>(u"disc").Serialize(file));
  EXPECT_EQ(file.GetLength(), 14);
  // A count of all ones with two bytes behind it: the refused read must leave the earlier text in
  // place.
  ASSERT_TRUE(file.WriteAll("\xFF\xFF\xFF\xFFxx", 6));
  file.Seek(SeekOrigin::Start, 0);
  CMyString<char16_t> text;
  EXPECT_TRUE(text.Deserialize(file));
  EXPECT_FALSE(text.Deserialize(file));
  EXPECT_EQ(text, u"disc");
}

TEST(DynArray, RefusesBadIndices) {
  CSortableDynArray<int> numbers = {5, 3};
  EXPECT_TRUE(numbers.InsertAt(4, 2));
  EXPECT_FALSE(numbers.InsertAt(9, 4) || numbers.RemoveAt(3));
  numbers.Sort();
  EXPECT_EQ(numbers, (std::vector{3, 4, 5}));
  // The second argument is where the search starts. 3 lies at index 0, so a search from 1 needs
  // the wrap-around to find it.
  EXPECT_FALSE(numbers.Contains(3, 1) || numbers.Contains(5, 9));
  EXPECT_TRUE(numbers.Contains(3, 1, /*wrap_around=*/true));

  CPtrDynArray<int> owned;
  EXPECT_FALSE(owned.AddOwned(nullptr) || owned.InsertAtOwned(std::make_unique<int>(), 1));
  EXPECT_TRUE(owned.AddOwned(nullptr, /*allow_null=*/true));
}

TEST(BitArray, FindsEachSetBit) {
  CBitArray bits(34);
  for (const size_t index : {0, 7, 9, 10, 32}) EXPECT_TRUE(bits.SetBit(index, true));
  EXPECT_TRUE(bits.SetBit(10, false));
  EXPECT_FALSE(bits.SetBit(34, true) || bits.TestBit(34));
  std::vector<size_t> found;
  // FindNextSet moves its argument to the bit it found, so the loop steps one past that to go on.
  for (size_t at = 0; bits.FindNextSet(at); ++at) found.push_back(at);
  EXPECT_EQ(found, (std::vector<size_t>{0, 7, 9, 32}));
}

TEST(TrackModes, HaveDefaultsPastTheTable) {
  const auto row = [](TRACKMODE mode) {
    return std::tuple(GetTrackModeBlockSize(mode), GetTrackModeUserDataOffset(mode),
                      GetTrackModeName(mode));
  };
  EXPECT_EQ(row(TRM_ULTRARAW96_MODE2), std::tuple(2448, 24, u"TRM_ULTRARAW96_MODE2"));
  EXPECT_EQ(row(TRM_ILLEGAL_MODE), std::tuple(-1, 0, u"TRM_ILLEGAL_MODE"));
  // A number past the table falls back to 2048, whereas TRM_ILLEGAL_MODE has a size of -1.
  EXPECT_EQ(row(TRACKMODE(19)), std::tuple(2048, 0, u""));
}

}  // namespace
}  // namespace vorx
