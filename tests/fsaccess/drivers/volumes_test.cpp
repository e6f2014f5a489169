// What real drivers cannot show of collecting and combining: rival versions and odd properties.
#include <gtest/gtest.h>

#include "compilation/sessions/track_import.h"
#include "contracts/file_system/entry_children.h"
#include "contracts/file_system/volume_snapshots.h"
#include "fsaccess/drivers/entry_walk.h"
#include "fsaccess/drivers/preferred_volume.h"
#include "fsaccess/drivers/volume_collector.h"
#include "fsaccess/drivers/volume_combiner.h"
#include "platform/unicode.h"
#include "tests/support/library_fixture.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_block_access.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

// A file system in memory that plays one volume of a disc. Without `properties` it stands for a
// volume that says nothing about its rank or its limits.
struct Tree : MemoryFileSystem {
  Tree(std::u16string label, std::optional<VolumeProperties> properties = {})
      : label(std::move(label)), properties(properties) {}

  // Puts a file into the root. `location` is what lets the combiner recognize the same file in two
  // volumes, and the default content makes a file of size 1. The returned node can still be
  // changed, for instance to set times.
  MemoryNode& Add(std::u16string name, uint64_t location, std::string content = "x") {
    MemoryNode& file = AddFile(root(), std::move(name), std::move(content));
    file.location = location;
    return file;
  }

  std::u16string label;
  std::optional<VolumeProperties> properties;
};

// Shows a Tree as a volume without owning it, so the tree has to outlive it. The properties are
// read in the constructor: a test must change them before the volume is asked for.
class TreeVolume : public CExtensionCollector<VorxImplements<IVorxFileSystemVolume>,
                                              IVorxFileSystemVolumeExtension> {
 public:
  explicit TreeVolume(Tree& tree) : tree_(tree) {
    if (tree.properties)
      AddExtension(MakeVorxPtr<CCloneVorxFSVolumeExtProperties>(*tree.properties));
  }
  VorxFSVolumeType GetType() override { return VorxFSVolumeType::ISO9660; }
  const VORX_WCHAR* GetName() override { return tree_.label.c_str(); }
  IVorxFileSystemEntry* GetRootEntry() override { return new MemoryEntry(tree_.root()); }

 private:
  Tree& tree_;
};

// GetVolume makes a new object on each call and hands it to the caller. An index out of range
// throws from `at`, so whoever wraps this driver has to check the index first.
class TreeDriver : public CExtensionCollector<VorxImplements<IVorxMediumDriver>,
                                              IVorxFileSystemMediumExtension> {
 public:
  explicit TreeDriver(std::vector<Tree*> trees) : trees_(std::move(trees)) {}
  int32_t GetVolumeCount() override { return static_cast<int32_t>(trees_.size()); }
  IVorxFileSystemVolume* GetVolume(int32_t index) override {
    return new TreeVolume(*trees_.at(index));
  }

 private:
  std::vector<Tree*> trees_;
};

VorxPtr<IVorxMediumDriver> DriverOf(std::vector<Tree*> trees) {
  return MakeVorxPtr<TreeDriver>(std::move(trees));
}

// Takes over the volume that the driver returns and releases it at the end. A null volume reads as
// "none".
std::string LabelOf(IVorxMediumDriver& driver, int32_t index) {
  const VorxPtr<IVorxFileSystemVolume> volume(driver.GetVolume(index));
  return volume ? ToUtf8(volume->GetName()) : "none";
}

TEST(VolumeCollector, NumbersTheVolumesOfTheNewestDrivers) {
  Tree a(u"a"), b(u"b"), c(u"c"), d(u"d"), e(u"e");
  MemoryBlockAccess access(std::string(2048, 0), 2048);
  CVolumeCollector collector(access);
  // For each name the newest version counts, and a later driver of the same version replaces the
  // earlier one. So "one" goes from version 5 to 7 and ignores the second 5, while "two" takes the
  // later 7. Replacing keeps the place in the order, which puts b and c before d and e.
  collector.AddDriver({{}, DriverOf({&a}), u"one", 5});
  collector.AddDriver({{}, DriverOf({&a}), u"two", 7});
  collector.AddDriver({{}, DriverOf({&b, &c}), u"one", 7});
  collector.AddDriver({{}, DriverOf({&a}), u"one", 5});
  collector.AddDriver({{}, DriverOf({&d, &e}), u"two", 7});

  std::string labels;
  // Runs from one before the first index to one behind the last, and both ends must give no
  // volume.
  for (int32_t i = -1; i <= collector.GetVolumeCount(); ++i) labels += LabelOf(collector, i) + " ";
  EXPECT_EQ(labels, "none b c d e none ");
}

// The higher rank wins, then the longer file names, then the earlier place. Of five volumes `high`
// and `twin` tie, so index 2 is chosen; `longer` beats `high` with 9 against 8. Volumes without
// properties are chosen only if there is nothing else, and -1 means that there are no volumes.
TEST(PreferredVolume, IsChosenByRankThenByNamesThenByOrder) {
  Tree mute(u"mute"), low(u"low", {{.file_names = 255, .rank = 1}});
  Tree high(u"high", {{.file_names = 8, .rank = 2}}), twin(u"twin", high.properties);
  Tree longer(u"longer", {{.file_names = 9, .rank = 2}});
  EXPECT_EQ(FindPreferredVolume(*DriverOf({})), -1);
  EXPECT_EQ(FindPreferredVolume(*DriverOf({&mute, &mute})), 0);
  EXPECT_EQ(FindPreferredVolume(*DriverOf({&mute, &low, &high, &twin, &mute})), 2);
  EXPECT_EQ(FindPreferredVolume(*DriverOf({&high, &longer})), 1);
  EXPECT_EQ(SelectPreferredVolumeFor(*DriverOf({&mute}), VorxFSExtensionsType::VolumeProperties),
            nullptr);
}

class CombinerTest : public testing::Test {
 protected:
  // Keeps the combined driver in driver_ for later questions. The volume is released at the end of
  // the statement, so the root entry has to work without the caller holding it.
  VorxPtr<IVorxFileSystemEntry> Combine(std::vector<Tree*> trees) {
    driver_ = CombineVolumes(DriverOf(std::move(trees)));
    return VorxPtr<IVorxFileSystemEntry>(
        VorxPtr<IVorxFileSystemVolume>(driver_->GetVolume(0))->GetRootEntry());
  }

  static std::string List(IVorxFileSystemEntry& root) {
    std::string list;
    for (EntryChildren file(root); file.Get(); file.Next()) {
      list += ToUtf8(file.Get()->GetName()) + ":" + std::to_string(file.Get()->GetSize()) + " ";
    }
    return list;
  }

  // main_ has the highest rank and so gives the tree its files, names_ allows the longest names,
  // and sizes_ has the widest sizes and the most accurate dates.
  Tree main_{u"main", {{.file_names = 8, .date_accuracy = 1, .file_sizes = 32, .rank = 9}}};
  Tree names_{u"names", {{.file_names = 64, .date_accuracy = 2, .file_sizes = 16, .rank = 1}}};
  Tree sizes_{u"sizes", {{.file_names = 8, .date_accuracy = 3, .file_sizes = 64, .rank = 1}}};
  VorxPtr<IVorxMediumDriver> driver_;
};

// Files are matched by location, and only where the match is clear. At 1, "A" takes its name from
// names_ and the size 6 from sizes_. Empty files are not matched, even at the same location. Two
// links at 5, or two names for the block at 6, leave it open which belongs to which, so the main
// names stay. A file that main_ lacks is not added.
TEST_F(CombinerTest, TakesEachFactFromTheBestVolumeAndNeverConfusesFiles) {
  main_.Add(u"A", 1), names_.Add(u"long a", 1), sizes_.Add(u"a", 1, "larger");
  main_.Add(u"ALONE", 2), names_.Add(u"not in the tree", 3);
  main_.Add(u"EMPTY1", 1, ""), main_.Add(u"EMPTY2", 4, ""), names_.Add(u"other empty", 4, "");
  main_.Add(u"LINK1", 5), main_.Add(u"LINK2", 5), names_.Add(u"one link", 5);
  main_.Add(u"B", 6), names_.Add(u"b", 6), names_.Add(u"b again", 6);

  // main_ is not the first in the list, so it is its rank that makes it the base and gives the
  // label.
  const auto root = Combine({&names_, &main_, &sizes_});
  EXPECT_EQ(List(*root), "long a:6 ALONE:1 EMPTY1:0 EMPTY2:0 LINK1:1 LINK2:1 B:1 ");
  EXPECT_EQ(LabelOf(*driver_, 0), "main");
  // A clone outlives the listing that it came from.
  EXPECT_EQ(FindChildByName(*root, u"LONG A", NameCase::Ignored)->GetLocation(), 1u);
  EXPECT_EQ(FindChildByName(*root, u"LONG A", NameCase::Significant), nullptr);

  // The root is not one of its own children, so an entry from elsewhere must be refused both when
  // going on and when ending the walk.
  IVorxFileSystemEntry* stranger = root.get();
  EXPECT_EQ(root->GetNextChild(&stranger), FSResult::OutOfRange);
  EXPECT_EQ(root->EndChildren(&stranger), FSResult::OutOfRange);
}

TEST_F(CombinerTest, TakesTheMostAccurateTimeAndTheOffsetsOfThoseThatRecordThem) {
  // The flags share a field with the accuracy, so they are added with OR and leave the numbers 3,
  // 2 and 1 in place.
  sizes_.properties->date_accuracy |= IVorxFSVolumeExtProperties::kHasDaylightHours;
  names_.properties->date_accuracy |= IVorxFSVolumeExtProperties::kHasDaylightHours;
  main_.properties->date_accuracy |= IVorxFSVolumeExtProperties::kHasZoneHours;
  // The year, 1, comes from sizes_, the most accurate volume. The zone, 3, comes from main_, which
  // alone records one. The daylight hours, 2, come from names_, which stands before sizes_ in the
  // list given to Combine.
  for (int32_t value = 1; Tree * tree : {&sizes_, &names_, &main_}) {
    tree->Add(u"a", 1).modified = {.year = value, .zone_hours = value, .daylight_hours = value};
    ++value;
  }
  const auto file = FindChildByName(*Combine({&main_, &names_, &sizes_}), u"a", NameCase::Ignored);
  VorxFSTime time{};
  ASSERT_EQ(file->GetModificationTime(&time), FSResult::Ok);
  EXPECT_EQ(std::tuple(time.year, time.daylight_hours, time.zone_hours), std::tuple(1, 2, 3));
  // No tree was given a creation time, and the combination must say so instead of passing off the
  // modification time.
  EXPECT_EQ(file->GetCreationTime(&time), FSResult::NotSupported);
}

using ImportTest = LibraryTest;

TEST_F(ImportTest, KeepsLongNamesAndFallsBackOnOtherTimes) {
  Tree tree(u"disc");
  // Only the creation time is set, so the item's time stamp must come from there. Its year counts
  // from 1900, which makes 2001 into 101. The short name is cut to 251 characters, while the long
  // one keeps all 300.
  tree.Add(std::u16string(300, u'n'), 77, "12345").created = {
      .hour = 12, .day = 15, .month = 6, .year = 2001};
  const ImportedTrack track = ImportFromMediumDriver(DriverOf({&tree}).get(), nullptr);
  ASSERT_EQ(track.result, VORX_IMPORT_OK);
  const ISO_ITEM_RECORD& item = *track.items;
  EXPECT_EQ(item.name, std::string(251, 'n'));
  EXPECT_EQ(item.longName, std::string(300, 'n'));
  EXPECT_EQ(std::tuple(item.importedStartBlock, item.importedSize, item.timeStamp.year),
            std::tuple(77, 5, 101));
  EXPECT_EQ(track.session, nullptr);
}

// In code page 1252 the similar character of a full-width reverse solidus is '\\'.
TEST_F(ImportTest, NarrowNamesLeadNowhereElse) {
  Tree tree(u"disc");
  // U+FF3C must not turn into a real separator when the name is narrowed, or the file would lead
  // out of the target folder. Both names of the item are checked.
  tree.Add(u"..\uFF3C..\uFF3Cescaped", 1, "1");
  const ImportedTrack track = ImportFromMediumDriver(DriverOf({&tree}).get(), nullptr);
  ASSERT_EQ(track.result, VORX_IMPORT_OK);
  for (const std::string& name :
       {std::string(track.items->name), std::string(track.items->longName)}) {
    EXPECT_EQ(name.find_first_of("\\/"), std::string::npos) << name;
  }
}

TEST_F(ImportTest, FailsForAnUnreadableFolderAndForACycle) {
  for (const bool cycle : {false, true}) {
    Tree tree(u"disc");
    MemoryNode& folder = tree.AddFolder(tree.root(), u"folder");
    // The folder contains itself twice, so a walk without a limit would not end. In the other
    // round child 0 cannot be read, which stops the walk before it goes in circles. Both answer a
    // read error and still hand over the item list.
    folder.children = {&folder, &folder};
    if (!cycle) folder.unreadable_child = 0;
    const ImportedTrack track = ImportFromMediumDriver(DriverOf({&tree}).get(), nullptr);
    EXPECT_EQ(track.result, VORX_IMPORT_READ_ERROR);
    EXPECT_NE(track.items, nullptr);
  }
}

}  // namespace
}  // namespace vorx::test
