/*
 * Loads texts by section and number from XML message files, with English taking the place of a
 * translation that is missing or unreadable. The file name is a setting of the whole process, so
 * the fixture remembers it, points it at files in a temporary folder and puts it back at the end.
 */
#include "support/text/messages.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <set>

#include "support/errors/error.h"
#include "support/text/xml_file.h"
#include "tests/support/temp_folder.h"

namespace vorx {
namespace {

class Messages : public testing::Test {
 protected:
  Messages() {
    // The English file shares a folder with the German one, where the fallback finds it, and the
    // folder's name is not ASCII on purpose. In this raw string the backslashes reach the file: \n
    // becomes a line break, while \t and the final backslash are dropped. Runs of blanks shrink to
    // one, but the blank written as &#32; stays.
    folder_.Write("\u00FC/Vorx_en-US.xml", R"(<messages><section name="S">
        <text id="1">One\nline\tmore\</text>
        <text id="-2">  a   &lt;b&gt;&#32;</text></section></messages>)");
  }
  ~Messages() override { SetMsgFileName(shipped_); }

  void UseGerman(std::string_view content) {
    SetMsgFileName(folder_.Write("\u00FC/Vorx_de-DE.xml", content));
  }

  // Initialised before the constructor's body and before any test changes the name, so it holds
  // the shipped file.
  const std::u16string shipped_ = GetMsgFileName();
  test::TempFolder folder_;
};

constexpr std::string_view kGerman =
    "\xEF\xBB\xBF<messages><section name='S'><text "
    "id='1'>Gr\u00F6\u00DFe</text></section></messages>";

TEST_F(Messages, EnglishStandsInForWhatATranslationLacks) {
  UseGerman(kGerman);
  EXPECT_EQ(LoadLocalizedText(1, u"S"), u"Gr\u00F6\u00DFe");
  EXPECT_EQ(LoadLocalizedText(-2, u"S"), u"a <b> ");
  EXPECT_EQ(LoadLocalizedText(3, u"S"), u"");
  EXPECT_EQ(LoadLocalizedText(1, u"Other"), u"");

  // Cut after 40 bytes the XML is incomplete, and English is used for the whole file.
  UseGerman(kGerman.substr(0, 40));
  EXPECT_EQ(LoadLocalizedText(1, u"S"), u"One\nlinemore");

  // This folder has no English file either, so the answer is empty.
  SetMsgFileName(folder_.Path("missing/Vorx_de-DE.xml"));
  EXPECT_EQ(LoadLocalizedText(1, u"S"), u"");
}

// The parser would go one call deeper for each level, so such a file is refused before it.
TEST_F(Messages, ATranslationThatNestsTooDeepIsNotParsed) {
  std::string deep = "<messages><section name='S'><text id='1'>Tief</text></section>";
  // The wanted text comes before the nesting, so getting English shows that the file was refused
  // as a whole.
  for (int level = 0; level < 100'000; ++level) deep += "<section>";
  UseGerman(deep);
  EXPECT_EQ(LoadLocalizedText(1, u"S"), u"One\nlinemore");

  // None of this adds depth: a bracket inside an attribute, comments, CDATA sections and elements
  // that close themselves.
  std::string shallow = "<messages><section name='S' note='>/'><text id='1'>Flach</text>";
  for (int level = 0; level < 100; ++level) shallow += "<!-- <a> --><![CDATA[<b>]]><c/>";
  UseGerman(shallow + "</section></messages>");
  EXPECT_EQ(LoadLocalizedText(1, u"S"), u"Flach");
}

TEST_F(Messages, AnEntryKeepsBothLanguages) {
  struct Numbered : CVorxError {
    Numbered() : CVorxError(u"Source", 1, 1) {}
    std::u16string GetTypeName() const override { return u"S"; }
  };
  UseGerman(kGerman);
  CErrorClone entry{Numbered()};
  // The entry was made under the German file and must answer from what it kept, not from the file
  // set now.
  SetMsgFileName(shipped_);
  EXPECT_EQ(GetErrorDescription(entry, false), u"Gr\u00F6\u00DFe");
  entry.EnableMessageTranslation(false);
  EXPECT_EQ(entry.GetDescriptionLine(1), u"linemore");
}

TEST_F(Messages, TheShippedFileIsWellFormedAndNamesEachTextOnce) {
  TiXmlDocument document;
  ASSERT_TRUE(LoadXmlFile(shipped_, document)) << "line " << document.ErrorRow();
  std::set<std::string> seen;
  for (auto* section = document.RootElement()->FirstChildElement(); section;
       section = section->NextSiblingElement()) {
    ASSERT_TRUE(section->Attribute("name")) << "line " << section->Row();
    for (auto* text = section->FirstChildElement(); text; text = text->NextSiblingElement()) {
      ASSERT_TRUE(text->Attribute("id") && text->GetText()) << "line " << text->Row();
      const std::string name =
          section->Attribute("name") + std::string("/") + text->Attribute("id");
      // The same number may occur in different sections, so the key joins section and number.
      EXPECT_TRUE(seen.insert(name).second) << name;
    }
  }
}

}  // namespace
}  // namespace vorx
