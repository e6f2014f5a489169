#include "compilation/boot/isolinux_boot_image.h"
#include "compilation/data/size_estimates.h"
#include "foundation/bytes/byte_view.h"
#include "tests/compilation/data/data_fixture.h"

namespace vorx::test {
namespace {

using DataLayoutTest = DataCompilationTest;

TEST_F(DataLayoutTest, FilesKeepTheTreeOrderUnlessTheyAskForAnother) {
  Add(u"d/b");
  CBaseIsoItemInfo& a = Add(u"a");
  Add(u"c");
  Add(u"old").SetEntryKind(EntryKind::Imported);
  for (const auto& [name, block] : {std::pair{u"late", 900u}, {u"early", 300u}}) {
    Add(name).SetEntryKind(EntryKind::Fixed);
    Add(name).SetStartBlock(block);
  }
  compilation_.HarvestFileItems();
  EXPECT_EQ(Listed(compilation_.GetFirstOrderedFile()), "b a c ");
  EXPECT_EQ(Listed(compilation_.GetFirstFixedFile()), "early late ");

  a.SetFileOrderValue(1);
  compilation_.HarvestFileItems();
  EXPECT_EQ(Listed(compilation_.GetFirstOrderedFile()), "b c a ");
}

// Only the first tree's folders are marked as not placed yet.
TEST_F(DataLayoutTest, ASecondTreeJoinsTheFirstListsOrHasItsOwn) {
  Add(u"folder/new");
  Add(u"fixed").SetEntryKind(EntryKind::Fixed);
  Add(u"fixed").SetStartBlock(30);
  compilation_.GetRootItem()->SetStartBlock(20);
  compilation_.InstallSecondTree();
  CIsoItemsTree& second = *compilation_.GetSecondTree();
  for (const auto& [name, kind] :
       {std::pair{u"other new", EntryKind::New}, {u"other fixed", EntryKind::Fixed}}) {
    auto item = compilation_.MakeItemFromFile(nullptr);
    item->SetName(name);
    item->SetEntryKind(kind);
    item->SetStartBlock(10);
    second.InsertItem(std::move(item), second.GetRoot(), second.GetRoot()->GetLastChild());
  }
  CBaseIsoItemInfo& other_folder = *second.InsertItem(
      compilation_.MakeItemFromFile(nullptr), second.GetRoot(), second.GetRoot()->GetLastChild());
  other_folder.AddAttributes(kFileAttributeDirectory);

  compilation_.settings().second_tree = SecondTreeKind::JoinsFirst;
  compilation_.HarvestFileItems();
  EXPECT_EQ(Listed(compilation_.GetFirstOrderedFile()), "new other new ");
  EXPECT_EQ(Listed(compilation_.GetFirstFixedFile()), "other fixed fixed ");
  EXPECT_EQ(compilation_.GetSecondOrderedFile(), nullptr);

  compilation_.settings().second_tree = SecondTreeKind::OwnLists;
  compilation_.HarvestFileItems();
  EXPECT_EQ(Listed(compilation_.GetFirstOrderedFile()), "new ");
  EXPECT_EQ(Listed(compilation_.GetSecondOrderedFile()), "other new ");
  EXPECT_EQ(Listed(compilation_.GetSecondFixedFile()), "other fixed ");

  const CBaseIsoItemInfo& folder = *compilation_.GetRootItem()->GetFirstChildItem();
  EXPECT_EQ(folder.GetStartBlock(), UINT32_MAX);
  EXPECT_EQ(compilation_.GetRootItem()->GetStartBlock(), 20u);
  EXPECT_EQ(other_folder.GetStartBlock(), 0u);
}

TEST_F(DataLayoutTest, DvdVideoFilesComeFirstAndInThePlayersOrder) {
  for (const auto* path :
       {u"x/VIDEO_TS/VTS_09_0.IFO", u"VIDEO_TS/VTS_01_1.VOB", u"VIDEO_TS/VIDEO_TS.BUP",
        u"VIDEO_TS/VTS_01_0.IFO", u"VIDEO_TS/VIDEO_TS.IFO", u"VIDEO_TS/VTS_01_0.BUP"}) {
    Add(path);
  }
  compilation_.HarvestFileItems();
  EXPECT_EQ(ToUtf8(compilation_.GetFirstOrderedFile()->GetName()), "VTS_09_0.IFO");

  // Callers of this version get DVD-Video's UDF mode without asking.
  VorxSetExpectedAPIVersionEx(6, 0, 0, 13, nullptr);
  compilation_.HarvestFileItems();
  EXPECT_EQ(Listed(compilation_.GetFirstOrderedFile()),
            "VIDEO_TS.IFO VIDEO_TS.BUP VTS_01_0.IFO VTS_01_1.VOB VTS_01_0.BUP VTS_09_0.IFO ");
}

// The check of a DVD-Video folder computes its addresses for this order, whatever UDF is chosen.
TEST_F(DataLayoutTest, AFolderToCheckAsDvdVideoIsInThePlayersOrderWithAnyUdfRevision) {
  for (const auto* path :
       {u"VIDEO_TS/VTS_01_1.VOB", u"VIDEO_TS/VIDEO_TS.BUP", u"VIDEO_TS/VIDEO_TS.IFO"}) {
    Add(path);
  }
  compilation_.ApplyIsoFlags(VORX_ISO_UDF | VORX_ISO_DVD_VIDEO);
  compilation_.SetInterfaceUDFRevision(VORX_UDF_REVISION_102);
  compilation_.HarvestFileItems();
  EXPECT_EQ(Listed(compilation_.GetFirstOrderedFile()), "VIDEO_TS.IFO VIDEO_TS.BUP VTS_01_1.VOB ");
}

TEST_F(DataLayoutTest, EstimatesCountNewDataAndEachFileSystem) {
  Add(u"folder/empty");
  Add(u"folder/new", 2049).SetStartBlock(30);  // as an earlier layout leaves it
  CBaseIsoItemInfo& old = Add(u"old", 5000);
  old.SetEntryKind(EntryKind::Imported);
  old.SetStartBlock(20);
  const CBaseIsoItemInfo& root = *compilation_.GetRootItem();
  EXPECT_EQ(SumNewItemSizes(root).allocated, 3u * 2048);
  EXPECT_EQ(SizeOfItem(root).allocated, 5u * 2048);
  EXPECT_EQ(SizeOfItem(root).directories, 1u);

  // Each hierarchy has two directories and two path tables.
  for (const auto& [flags, blocks] : {std::pair{0x8u, 168u + 4}, {0x9, 169 + 8}, {0x10, 545 + 7}}) {
    compilation_.ApplyIsoFlags(flags);
    EXPECT_EQ(EstimateMetadataBlocks(compilation_), blocks) << flags;
  }
  compilation_.SetInterfaceUDFRevision(VORX_UDF_REVISION_250);
  EXPECT_EQ(EstimateMetadataBlocks(compilation_), 545u + 12);
}

TEST(Isolinux, IsRecognisedAndPatchedWithoutMovingThePosition) {
  for (const auto& [jump, known] : {std::pair{0x40, true}, {0x6C, true}, {0x41, false}}) {
    const uint8_t start[] = {0xFA, 0xEA, static_cast<uint8_t>(jump), 0x7C};
    CMemPFile whole(start, 4), cut(start, 3);
    EXPECT_EQ(IsIsolinuxImage(&whole), known);
    EXPECT_FALSE(IsIsolinuxImage(&cut));
    EXPECT_FALSE(CIsolinuxBootImagePFile(&whole).PatchBootInfoTable(16, 40));
  }

  std::vector<uint8_t> image(70, 0xFF);
  CMemPFile source(image.data(), 70);
  CIsolinuxBootImagePFile loader(&source);
  ASSERT_TRUE(loader.PatchBootInfoTable(16, 40));
  const ByteView patched(loader.bytes());
  EXPECT_EQ(patched.Le32(8), 16u);
  EXPECT_EQ(patched.Le32(12), 40u);
  EXPECT_EQ(patched.Le32(16), 70u);
  EXPECT_EQ(patched.Le32(20), 0xFFFEu);  // 0xFFFFFFFF + 0x0000FFFF
  EXPECT_EQ(patched.Le32(32), 0xFFFF0000u);
  EXPECT_EQ(loader.GetReadPosition(), 0u);
}

}  // namespace
}  // namespace vorx::test
