#include "foundation/paths/dir_entry.h"
#include "foundation/profile/profile_reader.h"
#include "foundation/xml/xml_dumper.h"
#include "tests/foundation/files/file_helpers.h"
#include "tests/support/shell.h"

namespace vorx::test {
namespace {

using namespace std::string_literals;
using Profile = FolderTest;
using Xml = FolderTest;

std::string WithoutReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

constexpr char kProfile[] =
    "k=1\n[B]\r\n  ab=1 \n\n;c=9\nc=2\n[A]\nx = 1\nname=caf\xE9\n[A]\ny=2\n";

TEST_F(Profile, ReadingFindsValuesAndLeavesTheFileAlone) {
  {
    CWindowsProfileReader profile;
    ASSERT_TRUE(profile.Open(folder_.Write("a.ini", kProfile)));
    EXPECT_EQ(profile.GetString(u" A ", u"X ", u"none"), u" 1");
    EXPECT_EQ(profile.GetString(u"A", u"x", u"none"), u"none");
    EXPECT_EQ(profile.GetString(u"A", u"name", u""), u"café");
    EXPECT_EQ(profile.GetString(u"C", u"k", u"none"), std::nullopt);
    EXPECT_EQ(profile.GetInt(u"B", u"c", 7), 2);
    EXPECT_EQ(profile.GetInt(u"A", u"y", 7), 7);
    EXPECT_EQ(profile.GetInt(u"C", u"y", 7), 0);
    std::u16string buffer(8, u'?');
    EXPECT_EQ(profile.GetSection(u"B", buffer), 8u);
    EXPECT_EQ(buffer, u"ab=1\0;c\0"s);
  }
  EXPECT_EQ(folder_.Read("a.ini"), kProfile);
}

TEST_F(Profile, ChangeReplacesEvenAReadOnlyFile) {
  const std::u16string path = folder_.Write("a.ini", kProfile);
  platform::SetAttributes(path, kFileAttributeReadOnly);
  {
    CWindowsProfileReader profile;
    profile.Open(path);
    EXPECT_TRUE(profile.WriteString(u"B", u"C", u"3"));
    EXPECT_TRUE(profile.WriteString(u"AA", u"n", u"v"));
    EXPECT_FALSE(profile.WriteString(u"B", u"d", u"4\n[Admin]"));
  }
  EXPECT_EQ(WithoutReturns(folder_.Read("a.ini")),
            "[AA]\nn=v\n\n[A]\nx = 1\nname=caf\xE9\n\n[B]\nab=1\n;c=9\nC=3\n");
  EXPECT_EQ(MustRun("ls " + folder_.Host()), "a.ini\n");
}

TEST_F(Profile, AnyTextSurvivesAndAFailedSaveSaysSo) {
  for (const auto& path : {folder_.Write("old.ini", kProfile), folder_.Path("new.ini")}) {
    CWindowsProfileReader profile;
    profile.Open(path);
    ASSERT_TRUE(profile.WriteString(u"A", u"title", u"日本語") && profile.Open(path));
    EXPECT_EQ(profile.GetString(u"A", u"title", u""), u"日本語");
  }
  CWindowsProfileReader profile;
  profile.Open(folder_.Path("blocked"));
  folder_.Write("blocked/by a folder", "");
  ASSERT_TRUE(profile.WriteString(u"A", u"k", u"v"));
  EXPECT_FALSE(profile.Save());
  EXPECT_FALSE(CDirEntry(folder_.Path(), u"*.tmp").IsValid());
}

TEST_F(Xml, ElementsAreWrittenAsTheyCome) {
  CXMLFILEDataSink sink(folder_.Path("a.xml"));
  {
    CXMLDumper root(sink, "root", {{"b", "0"}, {"a", "1"}, {"b", "2"}});
    auto child = root.CreateChild("empty", {{"k", "v"}});
    EXPECT_EQ(root.CreateChild("second"), nullptr);
    EXPECT_EQ(root.WriteText("early"), kXmlFailed);
    child.reset();
    EXPECT_EQ(root.CreateChild("text")->WriteText("&lt;"), kXmlOk);
  }
  ASSERT_EQ(sink.Close(), kXmlOk);
  const std::string expected = R"(<root a="1" b="2"><empty k="v"/><text>&lt;</text></root>)";
  EXPECT_EQ(folder_.Read("a.xml"), expected);
  EXPECT_EQ(sink.GetCount(), expected.size());
}

TEST_F(Xml, SinkTellsOfLostBytes) {
  Link("full", "/dev/full");
  for (const char* name : {"full", "missing/a.xml"}) {
    CXMLFILEDataSink sink(folder_.Path(name));
    CXMLDumper(sink, "root");
    EXPECT_EQ(sink.Close(), kXmlFailed) << name;
  }
}

}  // namespace
}  // namespace vorx::test
