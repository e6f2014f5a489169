#include <gtest/gtest.h>

#include "formats/fat/directory.h"
#include "formats/fat/names.h"

namespace vorx::fat {
namespace {

// Plain ASCII is shown as it is; every other byte as the OEM code page (437 here) has it.
TEST(FatShortNames, AreShownInTheOemCodePage) {
  constexpr uint8_t kLowerStem = 0x08, kLowerExtension = 0x10;
  const struct {
    std::string short_name;
    uint8_t case_flags;
    std::u16string shown;
  } cases[] = {
      {"README  TXT", 0, u"README.TXT"},         {"NOEXT      ", 0, u"NOEXT"},
      {"MIXED   TXT", kLowerStem, u"mixed.TXT"}, {"MIXED   TXT", kLowerExtension, u"MIXED.txt"},
      {"A~1!#$  {}~", 0, u"A~1!#$.{}~"},         {"M\x81NCHEN DAT", 0, u"M\u00FCNCHEN.DAT"},
      {"\x05X      BIN", 0, u"\u03C3X.BIN"},  // 0xE5, which a name's first byte cannot hold
  };
  for (const auto& c : cases) {
    DirectoryEntry entry;
    entry.short_name = c.short_name;
    entry.case_flags = c.case_flags;
    EXPECT_EQ(entry.ShortNameText(), c.shown) << c.short_name;
  }
}

// The quick test of a name agrees with the name that MakeValidName() makes, at every edge of it.
TEST(FatLongNames, AreValidExactlyWhenNothingOfThemIsReplacedOrCut) {
  const std::u16string longest(kLongestName, u'a');
  const std::u16string long_extension = u"a." + std::u16string(40, u'e');
  const std::u16string cut_at_surrogate = std::u16string(kLongestName - 1, u'a') + u"\U0001F600";
  for (const std::u16string& name :
       {std::u16string(), std::u16string(u"plain.txt"), std::u16string(u".hidden"), longest,
        longest + u"a", longest.substr(4) + u".txt", long_extension, long_extension + u"ee",
        cut_at_surrogate, std::u16string(u"a?b"), std::u16string(u"tab\there"),
        std::u16string(u"dot."), std::u16string(u"space "), std::u16string(u"\uFFFF")}) {
    EXPECT_EQ(IsValidName(name), MakeValidName(name) == name) << name.size();
  }
}

// A name that is its own short name needs no long one; others get a short name of their own.
TEST(FatLongNames, AreGivenShortNamesThatDoNotClash) {
  const struct {
    std::u16string name;
    std::string short_name;
    std::u16string long_name;
  } cases[] = {
      {u"README.TXT", "README  TXT", u""},
      {u"notes.txt", "NOTES   TXT", u"notes.txt"},
      {u"a note 1.txt", "ANOTE1~1TXT", u"a note 1.txt"},
      {u"a note 2.txt", "ANOTE2~1TXT", u"a note 2.txt"},
      {u"a note1.txt", "ANOTE1~2TXT", u"a note1.txt"},
      {u".profile", "PROFIL~1   ", u".profile"},
  };
  DirectoryNames names;
  for (const auto& c : cases) {
    ASSERT_TRUE(names.Claim(c.name)) << c.short_name;
    DirectoryEntry entry;
    names.Assign(c.name, entry);
    EXPECT_EQ(entry.short_name, c.short_name);
    EXPECT_EQ(entry.long_name, c.long_name) << c.short_name;
  }
}

}  // namespace
}  // namespace vorx::fat
