/*
 * Checks how names for each file system are made from an item's own name: which characters
 * survive, where a name is cut, and how equal names in one directory are told apart by numbers.
 * Most tests set the rules on a TestOwner, add items and then ask for a name, since a name is made
 * when it is first needed and held from then on. Later tests cover the buffers handed to
 * generators, the visitors that name a whole tree, and the exported conversion function, which
 * needs no item at all.
 */
#include <set>

#include "compilation/names/item_names.h"
#include "contracts/progress.h"
#include "tests/compilation/items/test_owner.h"
#include "vorx/iso.h"

namespace vorx::test {
namespace {

using enum NameKind;

// Counts whole copies of the text and not bytes, so a character of several UTF-8 bytes is never
// split.
std::string Repeat(std::string_view text, size_t times) {
  std::string repeated;
  while (times--) repeated += text;
  return repeated;
}

TEST(Names, FollowTheCharacterSetAndTheLimitsOfTheirKind) {
  using enum CharacterSet;
  // Level 1 allows 8 + 3 characters, and the last dot starts the extension: archive.tar.gz becomes
  // ARCHIVE_TAR and GZ, and the first part is cut to 8. A directory has no extension under
  // Iso9660, but it has one under Dos. Level 2 allows 31 in all: 27, a dot and HTM. A long name
  // has 64 UTF-16 units: 60 and .jpe, or 1 + 31 x 2 for the emoji, because a 32nd pair would need
  // 65 and half a pair must not remain.
  const struct {
    std::string own;
    NameKind kind;
    CharacterSet set;
    std::string expected;
  } cases[] = {
      {"Résumé.doc", IsoLevel1, Iso9660, "R_SUM_.DOC"},
      {"Résumé.doc", IsoLevel1, Dos, "RÉSUMÉ.DOC"},
      {"Résumé 1.doc", IsoLevel1, Ascii, "R_sum_ 1.doc"},
      {"a b+c.doc", IsoLevel1, Multibyte, "a_b+c.doc"},
      {"archive.tar.gz", IsoLevel1, Iso9660, "ARCHIVE_.GZ"},
      {"version.two/", IsoLevel1, Iso9660, "VERSION_"},
      {"versions 1.twice/", IsoLevel1, Dos, "VERSIONS.TWI"},
      {"a very long file name for testing.html", IsoLevel2, Iso9660,
       "A_VERY_LONG_FILE_NAME_FOR_T.HTM"},
      {"index.html", IsoLevel2, Iso9660, "INDEX.HTML"},
      {"a:b;c\t.é", Long, Iso9660, "a_b_c_.é"},
      {Repeat("x", 70) + ".jpeg", Long, Iso9660, Repeat("x", 60) + ".jpe"},
      {Repeat("x", 70) + ".jpeg/", Long, Iso9660, Repeat("x", 64)},
      {"x" + Repeat("😀", 40), Long, Iso9660, "x" + Repeat("😀", 31)},
  };
  for (const auto& [own, kind, set, expected] : cases) {
    TestOwner owner;
    // Set before the name is asked for, as it is made according to the rules in force at that
    // moment.
    owner.rules.character_set = set;
    EXPECT_EQ(ToUtf8(owner.Add(own).GetOrMakeName(kind)), expected) << own;
  }
}

TEST(Names, FollowTheOptionsOfTheCompilation) {
  const auto long_name = [](NamingRules rules, std::string_view own) {
    TestOwner owner;
    owner.rules = rules;
    return ToUtf8(owner.Add(own).GetOrMakeName(Long));
  };
  EXPECT_EQ(long_name({.allow_semicolon = true}, "a;b"), "a;b");
  EXPECT_EQ(long_name({.restricted_long_names = true}, "Café #1.txt"), "Caf_ _1.txt");
  // 100 units with a colon in every second place come back whole, so this option lifts both the
  // limit of 64 and the replacement of characters.
  EXPECT_EQ(long_name({.any_characters = true}, Repeat("a:", 50)), Repeat("a:", 50));

  TestOwner owner;
  owner.root().SetName(FromUtf8(Repeat("disc.", 8)));
  // The root is named like a volume and not like a directory: its 40 characters are cut to 32
  // instead of 8, and the dots become underscores.
  EXPECT_EQ(ToUtf8(owner.root().GetOrMakeName(IsoLevel1)), Repeat("DISC_", 6) + "DI");

  EXPECT_TRUE(IsValidName(u"é b.txt", {}));
  EXPECT_FALSE(IsValidName(u"a;b", {}));
  // Lower-case letters pass in the first check but not in a level 2 name.
  EXPECT_FALSE(IsValidName(u"a", {.name_mode = IsoLevel2}));
}

TEST(Names, EachUdfNameHasItsOwnLimit) {
  TestOwner owner;
  owner.udf = true;
  owner.Add(Repeat("я", 200));
  owner.Add(Repeat("a", 200));
  // A UDF name has 254 bytes for its text. The Cyrillic letter takes two, so 127 of them fit,
  // while 200 letters of one byte each need no cut.
  EXPECT_EQ(NamesBelow(owner.root(), Long), (Names{Repeat("я", 127), Repeat("a", 200)}));
}

TEST(Names, AreNumberedInSiblingOrderWithinTheLimits) {
  TestOwner owner;
  for (const char* name : {"Readme.txt", "readme.txt", "README.txt", "Pictures/", "pictures/"}) {
    owner.Add(name);
  }
  // The last child is asked first, yet it gets the 2, because numbers go by the order of siblings
  // and not by the order of asking. PICTURES already fills its 8 places, so the digit replaces the
  // last letter, while README has room for it.
  EXPECT_EQ(owner.root().GetLastChild()->GetOrMakeName(IsoLevel1), u"PICTURE2");
  EXPECT_EQ(NamesBelow(owner.root(), IsoLevel1),
            (Names{"README.TXT", "README2.TXT", "README3.TXT", "PICTURES", "PICTURE2"}));

  TestOwner crowded;
  const std::string all_extension = "." + Repeat("E", 30);
  crowded.Add(all_extension);
  // The name is nothing but an extension and fills all 31 places. The number has to go in front of
  // the dot, at the cost of one E: 1 + 1 + 29.
  EXPECT_EQ(ToUtf8(crowded.Add(all_extension).GetOrMakeName(IsoLevel2)), "2." + Repeat("E", 29));
}

TEST(Names, AGivenNameWinsOverAMadeOne) {
  TestOwner owner;
  owner.Add("A.TXT");
  owner.Add("a.txt");
  Item& given = owner.Add("other");
  given.SetJolietName(u"a.txt");
  // Marks the name as given, so it is kept as it stands. The two items before it have to give way,
  // although they come first in the directory.
  given.SetFlags(ItemFlagsB::LongNameGiven, true);
  // Windows takes long names that differ in case alone for one.
  EXPECT_EQ(NamesBelow(owner.root(), Long), (Names{"A4.TXT", "a2.txt", "a.txt"}));
}

TEST(Names, ALatecomerTakesAFreeNumber) {
  TestOwner owner;
  for (int i = 0; i < 3; ++i) owner.Add("data.txt");
  // Makes the first three names now. The two items added next must find the numbers that are still
  // free and leave the names already made alone.
  NamesBelow(owner.root(), IsoLevel1);
  owner.Add("data.txt");
  owner.Add("data.txt");
  EXPECT_EQ(NamesBelow(owner.root(), IsoLevel1),
            (Names{"DATA.TXT", "DATA2.TXT", "DATA3.TXT", "DATA4.TXT", "DATA5.TXT"}));
}

// Shortened, these compete with each other's numbered forms.
TEST(Names, StayUniqueInACrowdedDirectory) {
  constexpr size_t kCount = 3000;
  TestOwner owner;
  for (size_t i = 0; i < kCount; ++i) {
    // Adding 100000 and dropping the first digit pads the number to five places, 00000 to 02999.
    // Cut to 8 characters, ten neighbours share one form: IMG_00000 to IMG_00009 all become
    // IMG_0000.
    owner.Add("IMG_" + std::to_string(100000 + i).substr(1) + ".jpg");
    // Names the first half early, so the rest have to fit in among names that are already fixed.
    if (i == kCount / 2) NamesBelow(owner.root(), IsoLevel1);
  }
  const Names names = NamesBelow(owner.root(), IsoLevel1);
  EXPECT_EQ(std::set(names.begin(), names.end()).size(), kCount);
  for (const std::string& name : names) {
    ASSERT_TRUE(name.size() <= 12 && name.ends_with(".JPG")) << name;
  }
}

TEST(Names, ReachGeneratorsInTheirFormOnDisc) {
  TestOwner owner;
  Item& item = owner.Add("Aя long name");
  EXPECT_EQ(item.GetFileSystemName(FileSystemNameKind::Iso9660)->Bytes(), "A__LONG_");
  // Joliet names are big-endian UTF-16, so A is 00 41 and я is 04 4F. The length of 4 is given
  // because the first byte is a zero, which would otherwise end the text.
  EXPECT_TRUE(item.GetFileSystemName(FileSystemNameKind::Joliet)
                  ->Bytes()
                  .starts_with(std::string_view("\0A\x04\x4F", 4)));
  // After a change of level the next request must follow the new rule and not return the name made
  // before.
  owner.rules.iso_level = IsoLevel2;
  EXPECT_EQ(item.GetFileSystemName(FileSystemNameKind::Iso9660)->Bytes(), "A__LONG_NAME");

  item.SetName(u"renamed");
  // Renaming changes the item's own name; the long name made earlier is still held.
  EXPECT_EQ(item.GetHeldName(Long), u"Aя long name");

  // Each kind stays until it is released, and releasing names leaves the rest of the item alone.
  const CFileSystemNameBuffer* iso = item.GetFileSystemName(FileSystemNameKind::Iso9660);
  item.GetFileSystemName(FileSystemNameKind::Joliet);
  item.ReleaseFileSystemName(FileSystemNameKind::Joliet);
  EXPECT_EQ(iso->Bytes(), "A__LONG_NAME");
  item.ReleaseFileSystemName(FileSystemNameKind::Iso9660);
  // Releasing a kind that is no longer held must do nothing.
  item.ReleaseFileSystemName(FileSystemNameKind::Iso9660);
  EXPECT_EQ(item.GetHeldName(Long), u"Aя long name");
  Item& folder = *item.GetParent();
  folder.GetFileSystemName(FileSystemNameKind::Joliet);
  folder.ReleaseFileSystemName(FileSystemNameKind::Joliet);
  EXPECT_EQ(folder.GetFirstChildItem(), &item);
  EXPECT_EQ(folder.GetChildAt(0), &item);
}

TEST(NameMakers, FailOnAnAbortAndOnAnItemWithoutAName) {
  // Lets the first check pass and reports the abort after one update, so the work stops once it
  // has begun.
  struct : CProgress {
    void Update() override { ++updates; }
    bool IsAborted() override { return updates > 0; }
    int updates = 0;
  } aborting;
  TestOwner owner;
  Item& inner = owner.Add(owner.Add("folder/"), "file");

  CMakeIsoNames aborted(&aborting);
  owner.root().ForEachDescendant(aborted);
  EXPECT_FALSE(aborted.Succeeded());

  CMakeJolietNames complete;
  EXPECT_TRUE(owner.root().ForEachDescendant(complete));
  EXPECT_EQ(inner.GetHeldName(Long), u"file");

  owner.Add("");
  // The same visitor succeeded a moment ago. One item without a name must be enough to make this
  // walk fail.
  EXPECT_FALSE(owner.root().ForEachDescendant(complete));
  EXPECT_NE(GetLatestErrorDescription(false).find(u"no name"), std::u16string::npos);
}

TEST(ConvertToValidFileSystemName, AppliesTheRulesOfEachFileSystem) {
  const std::string long_name = Repeat("n", 300);
  const struct {
    std::string name;
    int32_t type;
    int32_t file_system;
    std::string expected;
  } cases[] = {
      {"Report 2014.final.docx", VORX_NAME_OF_FILE, VORX_NAMES_ISO9660, "REPORT_2.DOC"},
      {"README.TXT", VORX_NAME_OF_FILE, VORX_NAMES_ISO9660, "README.TXT"},
      {"My films.old", VORX_NAME_OF_FOLDER, VORX_NAMES_ISO9660, "MY_FILMS"},
      {"My films.old", VORX_NAME_OF_FOLDER, VORX_NAMES_VIDEO, "MY FILMS"},
      {long_name, VORX_NAME_OF_VOLUME, VORX_NAMES_VIDEO, Repeat("N", 32)},
      {"a:b;c", VORX_NAME_OF_FILE, VORX_NAMES_UDF, "a_b_c"},
      {long_name, VORX_NAME_OF_FILE, VORX_NAMES_UDF, Repeat("n", 254)},
      {long_name, VORX_NAME_OF_FILE, VORX_NAMES_JOLIET, Repeat("n", 64)},
      {long_name, VORX_NAME_OF_FILE, VORX_NAMES_LONG_JOLIET, Repeat("n", 101)},
      {long_name, VORX_NAME_OF_VOLUME, VORX_NAMES_UDF, Repeat("n", 15)},
      {long_name, VORX_NAME_OF_VOLUME, VORX_NAMES_LONG_JOLIET, Repeat("n", 16)},
  };
  for (const auto& [name, type, file_system, expected] : cases) {
    const std::u16string wide = FromUtf8(name);
    char16_t buffer[400];
    // The size is given in bytes, not in UTF-16 units. 400 units leave room for the longest result
    // here, which has 254.
    EXPECT_EQ(
        VorxConvertToValidFileSystemName(wide.c_str(), buffer, sizeof buffer, type, file_system),
        1);
    EXPECT_EQ(ToUtf8(buffer), expected);
    // Without a buffer the call merely tells whether the name would have to change: 0 for
    // README.TXT, which is valid as it is, and 1 for the others.
    EXPECT_EQ(VorxConvertToValidFileSystemName(wide.c_str(), nullptr, 0, type, file_system),
              name != expected);
  }
}

TEST(ConvertToValidFileSystemName, StaysInsideTheBuffer) {
  const auto convert = [](uint32_t bytes, int32_t file_system, std::u16string_view expected) {
    // Fills 12 units with a mark and offers the first bytes / 2 of them. The marks behind that
    // point must still be there, and reading by c_str() shows that the result ends inside its
    // part.
    std::u16string buffer(12, u'#');
    const int32_t result = VorxConvertToValidFileSystemName(u"abcdefghijkl", buffer.data(), bytes,
                                                            VORX_NAME_OF_FILE, file_system);
    EXPECT_EQ(buffer.substr(bytes / 2), std::u16string(12 - bytes / 2, u'#'));
    EXPECT_EQ(buffer.c_str(), expected);
    return result;
  };
  EXPECT_EQ(convert(20, VORX_NAMES_JOLIET, u"abcdefgh"), 1);
  // Two bytes hold the terminator and nothing else, so the call fails but still leaves an empty
  // text.
  EXPECT_EQ(convert(2, VORX_NAMES_JOLIET, u""), 0);
  // An unknown file system fails in the same way, with an empty text in place of old contents.
  EXPECT_EQ(convert(20, 99, u""), 0);
  EXPECT_EQ(VorxConvertToValidFileSystemName(nullptr, nullptr, 0, 0, 0), 0);
}

}  // namespace
}  // namespace vorx::test
