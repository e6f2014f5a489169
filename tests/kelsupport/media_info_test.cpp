/*
 * Checks the tables that map disc kinds, held as bits of one number, to names, sizes and write
 * modes, first for every single bit and then for sets of kinds.
 */
#include "support/media_info.h"

#include <gtest/gtest.h>

namespace vorx {
namespace {

using enum DISC_MEDIA_TYPE;

// Fixes the numeric values at compile time.
static_assert(ToNumber(DVD_ANY) == 0x0004885E && ToNumber(BD) == 0xC1E30000);
static_assert(ToNumber(HD_DVD_ANY) == 0x3E000000);

// A bit outside ALL must get the empty answer from each function, so a kind added to only some
// tables fails here.
TEST(MediaInfo, KnowsEveryKindAndNoOtherBit) {
  for (int bit = 0; bit < 32; ++bit) {
    SCOPED_TRACE(bit);
    const auto kind = DISC_MEDIA_TYPE(1u << bit);
    const bool known = HasAny(ALL, kind);
    EXPECT_EQ(GetActualMediumType(kind), kind & ALL);
    EXPECT_EQ(GetNum2kBlocksOfMedium(kind).has_value(), known);
    EXPECT_EQ(GetTypeNameOfMedium(kind).empty(), !known);
    EXPECT_EQ(GetCompilationMediumType(kind) != NONE, known);
  }
}

TEST(MediaInfo, AnswersForSets) {
  EXPECT_EQ(GetActualMediumType(DVD_ANY | BD), DVD_M_R);
  EXPECT_EQ(GetCompilationMediumType(CDROM | BD_RE_DL), CD | BD);
  EXPECT_EQ(GetNum2kBlocksOfMedium(DVD_ANY), GetNum2kBlocksOfMedium(DVD_P_R9));
  EXPECT_EQ(GetYellowAndRedMarkerPos(DVD_M_R | DVD_P_R)->yellow, 2295104u);
  EXPECT_EQ(GetMediaTypeNames(CD | DVD_P_R9), u"CD-R, CD-RW, DVD+R DL");
  EXPECT_EQ(GetTypeNameOfMedium(CD | DVD_P_R9), u"CD, DVD");
  EXPECT_TRUE(HasAny(GetSupWriteMode(CD), SupportedWriteModes::Mode2));
  // A set supports a mode only if all its kinds do: Mode2 holds for CD alone but is lost once DVD
  // kinds join.
  EXPECT_FALSE(HasAny(GetSupWriteMode(CD | DVD_ANY), SupportedWriteModes::Mode2));
}

}  // namespace
}  // namespace vorx
