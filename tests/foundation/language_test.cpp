#include <gtest/gtest.h>

#include "foundation/files/mem_pfile.h"
#include "foundation/locale/app_language.h"
#include "tests/support/temp_folder.h"

namespace vorx {
namespace {

TEST(AppLanguage, EveryRowIsFoundByEachOfItsNames) {
  ASSERT_EQ(LanguageTable().size(), 73u);
  EXPECT_FALSE(CAppLanguage::FromIndex(73));
  for (int index = 0; index < 73; ++index) {
    const CAppLanguage language = CAppLanguage::FromIndex(index).value();
    EXPECT_EQ(FindLanguage(language.GetAbbreviation()).GetIndex(), index);
    EXPECT_EQ(FindLanguage(language.GetCultureName()).GetIndex(), index);
    EXPECT_EQ(FindLanguageByLangId(language.GetLangId()).GetIndex(), index);
    EXPECT_EQ(FindLanguageByName(language.GetDisplayName()).GetIndex(), index);
  }
}

TEST(AppLanguage, FallsBackToTheNearestLanguage) {
  const std::pair<CAppLanguage, std::u16string_view> cases[] = {
      {FindLanguageByCode(u"deu"), u"de-DE"},
      {FindLanguageByCode(u"UKR"), u"uk-UK"},
      {FindLanguageByCode(u"DEX"), u""},
      {FindLanguageByCode(u"DEX", true), u"de-DE"},
      {FindLanguageByCode(u"XYZ", true), u"en-US"},
      {FindLanguageByCulture(u"FR-ca"), u"fr-CA"},
      {FindLanguageByCulture(u"he-IL", true), u"he-HE"},
      {FindLanguageByLangId(0x0807, true), u"de-DE"},
      {FindLanguageByLangId(0x0436, true), u"en-US"},
      {GetFallbackLanguage(FindLanguage(u"ca-ES"), false), u"es-ES"},
      {GetFallbackLanguage(FindLanguage(u"fr-CA"), true), u"fr-FR"},
      {GetFallbackLanguage(FindLanguage(u"fr-FR"), true), u"en-US"},
      {GetFallbackLanguage(FindLanguage(u"fr-FR"), false), u"fr-FR"},
      {GetFallbackLanguage({}, true), u"en-US"},
  };
  for (const auto& [language, culture] : cases) EXPECT_EQ(language.GetCultureName(), culture);
  EXPECT_EQ(FindLanguage(u"", true).GetIndex(), CAppLanguage::kNotSet);
  EXPECT_EQ(FindLanguage(u"DE", true).GetIndex(), CAppLanguage::kNotFound);
  EXPECT_TRUE(GetSystemLanguage(platform::LanguageSetting::UserInterface, true).IsValid());
}

TEST(AppLanguage, IsStoredInThreeBytes) {
  CMemPFile file;
  ASSERT_TRUE(WriteLanguageToStream(file, FindLanguage(u"ja-JP")) &&
              WriteLanguageToStream(file, {}));
  EXPECT_EQ(file.GetLength(), 6);
  file.Seek(SeekOrigin::Start, 0);
  EXPECT_EQ(ReadLanguageFromStream(file).GetAbbreviation(), u"JPN");
  EXPECT_EQ(ReadLanguageFromStream(file).GetIndex(), CAppLanguage::kNotSet);
  EXPECT_FALSE(ReadLanguageFromStream(file).IsValid());
}

TEST(AppLanguage, FindsTheBestHelpFile) {
  const test::TempFolder folder;
  const auto find = [&] {
    return FindHelpFile(folder.Path(), u"A_", u"B_", FindLanguage(u"fr-CA"), u"neutral");
  };
  EXPECT_TRUE(find().ends_with(u"neutral"));
  for (const std::string name : {"A_FRC.shlp", "A_en-US.shlp", "A_fr-FR.chm", "B_fr-FR.shlp",
                                 "B_fr-CA.chm"}) {  // from worst to best
    folder.Write(name, "");
    EXPECT_TRUE(find().ends_with(std::u16string(name.begin(), name.end()))) << name;
  }
}

}  // namespace
}  // namespace vorx
