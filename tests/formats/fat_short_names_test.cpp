#include <gtest/gtest.h>

#include "formats/fat/directory.h"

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

}  // namespace
}  // namespace vorx::fat
