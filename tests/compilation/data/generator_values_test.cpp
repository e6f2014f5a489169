// What a data compilation keeps for its generator modules, and how it dates its items.
#include "tests/compilation/data/data_fixture.h"

namespace vorx::test {
namespace {

using DataValuesTest = DataCompilationTest;

TEST_F(DataValuesTest, FileDatesFollowTheModeAndOtherModesAreIgnored) {
  CBaseIsoItemInfo& file = Add(u"a.txt");
  // Three different times, so the date that is written shows which source it came from.
  const CPortableTime own(1'600'000'000), compiled(1'700'000'000), fixed(1'650'000'000);
  file.SetModificationTime(own);
  compilation_.SetCompilationTime(compiled);

  const struct {
    uint32_t mode;
    bool changed;
    CPortableTime written;
  } kCases[] = {
      {1, true, compiled}, {1, false, compiled}, {2, true, fixed},
      {3, false, fixed},   {0, true, own},
  };
  // The cases build on each other. Setting mode 1 twice reports no change the second time, and the
  // unknown mode 3 leaves mode 2 in force, so the fixed date is still written.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(compilation_.SetFileDateMode(c.mode, fixed), c.changed);
    EXPECT_EQ(file.GetModificationTimeForWriting(), c.written);
  }
  EXPECT_EQ(compilation_.GetFileDateMode(), FileDateMode::Own);
  // Going back to the items' own dates does not discard the fixed date.
  EXPECT_EQ(compilation_.GetFixedFileDate(), fixed);
}

TEST_F(DataValuesTest, PasswordsAreKeptApartAndReplacedWhole) {
  std::u16string text = u"left over";
  compilation_.GetText1(text);
  EXPECT_EQ(text, u"");
  EXPECT_TRUE(compilation_.SetText1(u"a long first password"));
  EXPECT_TRUE(compilation_.SetText2(u"second"));
  // A shorter text after a longer one shows that no tail remains: overwriting only the first
  // characters would give "shortg first password".
  EXPECT_TRUE(compilation_.SetText1(u"short"));
  compilation_.GetText1(text);
  EXPECT_EQ(text, u"short");
  compilation_.GetText2(text);
  EXPECT_EQ(text, u"second");

  PasswordText password;
  password.SetText(u"secret");
  password.SetText(u"");
  EXPECT_TRUE(password.IsEmpty());
}

TEST_F(DataValuesTest, TheTextPairServesOnlyWhileTheRecordSaysSo) {
  CCompilation& compilation = compilation_;
  std::u16string folder = u"untouched";
  // These pointers are never followed. They only have to be non-null, so that the call below can
  // be seen to clear them.
  TextPairObject* first = reinterpret_cast<TextPairObject*>(&folder);
  TextPairObject* second = first;

  // The pair is stored even though the record does not use it yet: the same text is served further
  // down, once uses_text_pair is set.
  compilation.SetTextPair(u"C:\\keys\\disc.key", u"b");
  EXPECT_FALSE(compilation.GetConditionalText(folder));
  EXPECT_EQ(folder, u"untouched");
  EXPECT_TRUE(compilation.MakeObjectsFromTextPair(first, second));
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);

  CompilationDateRecord record{.uses_text_pair = 1, .date_time = {20, 26}};
  compilation.SetDateTime(record);
  compilation.SetByteOption(true);
  // SetByteOption writes into the stored date record, so the expected record needs the option too
  // before the two are compared.
  record.byte_option = 1;
  CompilationDateRecord stored;
  compilation.GetDateTime(stored);
  EXPECT_EQ(stored, record);
  EXPECT_TRUE(compilation.GetByteOption());

  EXPECT_TRUE(compilation.GetConditionalText(folder));
  // The text served is the folder of the first path, without the file name and the separator
  // before it.
  EXPECT_EQ(folder, u"C:\\keys");
  EXPECT_FALSE(compilation.MakeObjectsFromTextPair(first, second));  // no module makes them
  compilation.SetTextPair(u"/keys/disc.key", nullptr);               // one alone empties both
  EXPECT_TRUE(compilation.GetConditionalText(folder));
  EXPECT_EQ(folder, u"");

  ASSERT_NE(compilation.GetVolumeObject(), nullptr);
  EXPECT_EQ(compilation.GetVolumeObject()->bytes, CompilationVolumeRecord{}.bytes);
}

// Counts what the end of a burn tells it.
class NoticedItem final : public CBaseIsoItemInfo {
 public:
  // The items share one counter, which belongs to the test, so a single number covers the whole
  // tree.
  NoticedItem(IsoItemOwner* owner, int& count) : CBaseIsoItemInfo(owner), count_(count) {}
  void NotifyEndOfBurn() override { ++count_; }

 private:
  int& count_;
};

class NoticedCompilation final : public CAPIIsoCompilation {
 public:
  // The false returned here must not become the result of NotifyEndOfBurn, which the test expects
  // to be true.
  bool OnRecorderEvent(DISC_MEDIA_TYPE medium) override {
    events.push_back(medium);
    return false;
  }
  std::vector<DISC_MEDIA_TYPE> events;
};

TEST_F(DataValuesTest, TheEndOfTheBurnReachesEveryItemAndThenTheRecorderEvent) {
  NoticedCompilation compilation;
  int notices = 0;
  CBaseIsoItemInfo* root = compilation.GetRootItem();
  auto folder = std::make_unique<NoticedItem>(&compilation, notices);
  folder->AddAttributes(kFileAttributeDirectory);
  // The unique_ptr is empty after the move, so the returned pointer stands for the folder from
  // here on: as parent of the second item and as the sibling after which the third is placed.
  CBaseIsoItemInfo* inside = compilation.InsertTreeItem(std::move(folder), root, nullptr);
  compilation.InsertTreeItem(std::make_unique<NoticedItem>(&compilation, notices), inside, nullptr);
  compilation.InsertTreeItem(std::make_unique<NoticedItem>(&compilation, notices), root, inside);

  EXPECT_TRUE(compilation.NotifyEndOfBurn());
  // The folder, the item in it and the item beside it make 3, so the notice goes below the first
  // level. The root is no NoticedItem and is not counted.
  EXPECT_EQ(notices, 3);
  // Comparing the whole vector also proves that the event came exactly once.
  EXPECT_EQ(compilation.events, std::vector{DISC_MEDIA_TYPE::NONE});
}

}  // namespace
}  // namespace vorx::test
