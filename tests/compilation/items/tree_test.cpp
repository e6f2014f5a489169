/*
 * Checks the tree that owns the items: inserting, replacing, moving, copying and deleting them,
 * finding them by name or path, sorting, counting, and passing check states up and down. The first
 * test makes random changes to a tree and to a plain vector and compares the two after each step.
 * The others build small trees through TestOwner and read them back, mostly in pre-order by
 * NamesBelow.
 */
#include <random>

#include "compilation/items/dvd_video_order.h"
#include "platform/text_case.h"
#include "tests/compilation/items/test_owner.h"

namespace vorx::test {
namespace {

using enum NameKind;

// The searches use an index, which every kind of change must keep true.
TEST(ItemTree, AgreesWithAPlainListAfterRandomChanges) {
  TestOwner owner;
  Item& root = owner.root();
  std::vector<Item*> model;
  // The fixed seed gives the same sequence on every run, so a failing step can be repeated.
  std::mt19937 random(1);
  // One letter out of 16, of which A to D repeat a to d in the other case. Names therefore clash
  // often, and searches have to choose among several matches.
  const auto any_name = [&] { return std::u16string(1, u"abcdefghijklABCD"[random() % 16]); };

  for (int step = 0; step < 3000; ++step) {
    const size_t at = random() % (model.size() + 1);
    // A position behind the last item has nothing to rename or delete, so it leads to an
    // insertion. This also covers the empty list.
    const uint32_t action = at == model.size() ? 0 : random() % 5;
    if (action < 2) {
      std::unique_ptr<Item> item = owner.MakeItemFromFile(nullptr);
      item->SetName(any_name());
      // Null stands for the front, so the new item ends up at position at in the tree and in the
      // vector alike.
      Item* const after = at > 0 ? model[at - 1] : nullptr;
      model.insert(model.begin() + at, owner.tree.InsertItem(std::move(item), &root, after));
    } else if (action == 2 && model.size() < 12) {
      // From 12 items on, this action falls through to the deletion, which keeps the list from
      // growing far.
      model[at]->SetName(any_name());
    } else {
      // The tree destroys the item here. The vector still supplies the pointer, so its entry goes
      // afterwards.
      owner.tree.DeleteItem(model[at]);
      model.erase(model.begin() + at);
    }

    const std::u16string name = any_name();
    const auto first = std::ranges::find_if(
        model, [&](Item* item) { return EqualsNoCase(item->GetName(), name); });
    // Among several matches the first in sibling order counts, whatever the order in which they
    // were added or renamed.
    ASSERT_EQ(CIsoItemsTree::FindChild(name, Own, &root), first == model.end() ? nullptr : *first);
    // The index may equal the number of children, which checks the null just past the end as well.
    const size_t index = random() % (model.size() + 1);
    ASSERT_EQ(root.GetChildAt(index), index < model.size() ? model[index] : nullptr);
    ASSERT_EQ(root.GetLastChild(), model.empty() ? nullptr : model.back());
    ASSERT_EQ(root.CountChildren(), model.size());
  }
}

TEST(ItemTree, ReplacesMovesAndCopiesSubtrees) {
  TestOwner owner;
  Item& folder = owner.Add("folder/");
  Item& child = owner.Add(folder, "a", 5);
  owner.Add(folder, "b");
  Item& target = owner.Add("target/");

  std::unique_ptr<Item> replacement = owner.MakeItemFromFile(nullptr);
  replacement->CopyPropertiesFrom(folder);
  Item& replaced = *replacement;
  // The last argument hands the children over to the replacement. The old item comes back to the
  // caller and is destroyed with this statement, so folder must not be used after it.
  EXPECT_EQ(owner.tree.ReplaceItem(folder, std::move(replacement), true).get(), &folder);
  EXPECT_EQ(child.GetParent(), &replaced);
  EXPECT_EQ(NamesBelow(owner.root()), (Names{"folder", "a", "b", "target"}));

  // Detaching passes ownership out of the tree and inserting passes it back, so the item keeps its
  // address and its children, and child is still valid.
  owner.tree.InsertItem(CIsoItemsTree::DetachItem(replaced), &target);
  EXPECT_EQ(child.GetFullPath(), u"\\target\\folder\\a");
  EXPECT_TRUE(owner.tree.Contains(&child, &target));
  EXPECT_FALSE(owner.tree.Contains(&target, &child));

  // Into itself: the copies are not copied again.
  const Item* const copy = owner.tree.CopyItemsUnder(&replaced, replaced);
  // The copy goes to the front of the folder and holds its children in reverse, b before a,
  // followed by the two originals.
  EXPECT_EQ(NamesBelow(replaced), (Names{"folder", "b", "a", "a", "b"}));
  EXPECT_EQ(copy->GetLastChild()->GetSize(), 5u);

  owner.tree.Clear();
  // Clearing leaves the root, so the tree can be filled again.
  EXPECT_EQ(owner.tree.CountItems(), 1u);
}

TEST(ItemTree, RefusesWhatItsObserverOrAMissingParentForbids) {
  // Lets in directories alone. The root below is a plain item and is accepted all the same, so
  // this rule applies to insertions and not to SetRoot.
  CIsoItemsTree tree([](const Item& item, const Item&) { return item.IsDirectory(); });
  tree.SetRoot(std::make_unique<Item>(nullptr));
  EXPECT_EQ(tree.InsertItem(std::make_unique<Item>(nullptr), tree.GetRoot()), nullptr);
  EXPECT_EQ(tree.InsertItem(std::make_unique<Item>(nullptr), nullptr), nullptr);
  EXPECT_EQ(tree.CountItems(), 1u);
}

TEST(ItemTree, FindsByNameInPreOrderAndByPath) {
  TestOwner owner;
  Item& deep = owner.Add(owner.Add(owner.Add("First folder/"), "b/"), "Name.txt");
  Item& shallow = owner.Add("name.txt");
  Item& last = owner.Add("last/");
  owner.Add(last, "name.txt");

  // Pre-order goes down into the first folder before it reaches the next sibling, so the deeper
  // file is found before the one directly below the root.
  EXPECT_EQ(owner.tree.FindByName(u"NAME.TXT", Own), &deep);
  // The search includes the item it starts from.
  EXPECT_EQ(owner.tree.FindByName(u"last", Own, &last), &last);
  EXPECT_EQ(owner.tree.FindByName(u"nothing", Own), nullptr);
  // Starts behind shallow, where only the folder last remains. The file inside that folder is not
  // a child of the root and does not count.
  EXPECT_EQ(CIsoItemsTree::FindChild(u"name.txt", Own, &owner.root(), &shallow), nullptr);
  EXPECT_EQ(owner.tree.FindByPath(u"\\first_fo\\B\\name.txt", IsoLevel1), &deep);
  EXPECT_EQ(deep.WritePath(FileSystemNameKind::Joliet), u"\\\\FIRST_FO\\B\\NAME.TXT");
  // The path goes on below a file, which has no children, so nothing is found.
  EXPECT_EQ(owner.tree.FindByPath(u"\\name.txt\\more", Own), nullptr);
  // A path has to begin with a backslash, even for an item directly below the root.
  EXPECT_EQ(owner.tree.FindByPath(u"name.txt", Own), nullptr);
}

TEST(ItemTree, SortsDirectoriesFirstAndThenByTheKind) {
  TestOwner owner;
  const auto add = [&](std::string_view name, uint64_t size, int64_t time, int32_t order) {
    Item& item = owner.Add(name, size);
    item.SetModificationTime(CPortableTime(time));
    item.SetListOrderValue(order);
  };
  // The two extreme order values cannot be subtracted from each other within 32 bits, so they
  // check that sorting compares them instead. Equal values fall back on the name without regard to
  // case: b.z comes before C.a at size 1.
  add("b.z", 1, 2, INT32_MIN);
  add("C.a", 1, 1, INT32_MAX);
  add("a.m", 9, 2, 0);
  owner.Add("z/");
  const std::pair<SortKind, Names> cases[] = {
      {SortKind::Name, {"z", "a.m", "b.z", "C.a"}},
      {SortKind::Extension, {"z", "C.a", "a.m", "b.z"}},
      {SortKind::ModificationTime, {"z", "C.a", "a.m", "b.z"}},
      {SortKind::Size, {"z", "b.z", "C.a", "a.m"}},
      {SortKind::ListOrder, {"z", "b.z", "a.m", "C.a"}},
  };
  for (const auto& [kind, expected] : cases) {
    owner.tree.Sort(kind);
    EXPECT_EQ(NamesBelow(owner.root()), expected);
  }
}

TEST(ItemTree, SortsDvdVideoFilesAsPlayersExpectThem) {
  TestOwner owner;
  // Turns on the DVD-Video order, which then takes precedence over the sort by name requested
  // below.
  owner.udf = true;
  // Every other entry, folders too, follows them in the order it had.
  const Names sorted = {"VIDEO_TS.IFO", "video_ts.vob", "VIDEO_TS.BUP", "VTS_01_0.IFO",
                        "VTS_01_0.VOB", "VTS_01_1.VOB", "VTS_01_0.BUP", "VTS_02_0.IFO",
                        "z.txt",        "sub",          "VTS_01_0.TXT", "a.txt"};
  const Names added = {"z.txt",        "VTS_02_0.IFO", "VTS_01_0.BUP", "sub/",
                       "VTS_01_1.VOB", "VTS_01_0.VOB", "VTS_01_0.TXT", "VTS_01_0.IFO",
                       "VIDEO_TS.BUP", "video_ts.vob", "a.txt",        "VIDEO_TS.IFO"};
  Item& folder = owner.Add("VIDEO_TS/");
  for (const std::string& name : added) owner.Add(folder, name);
  owner.tree.Sort(SortKind::Name);
  EXPECT_EQ(NamesBelow(folder), sorted);

  EXPECT_EQ(GetDVDVideoFileKind(*folder.GetFirstChildItem(), true), DvdVideoFileKind::Ifo);
  // The same name directly below the root means nothing special; the folder VIDEO_TS is what makes
  // it a DVD-Video file.
  EXPECT_EQ(GetDVDVideoFileKind(owner.Add("VIDEO_TS.IFO"), true), DvdVideoFileKind::None);
}

TEST(ItemTree, CountsAndListsWhatIsTooDeepOrTooLong) {
  TestOwner owner;
  Item& outer = owner.Add("outer/");
  owner.Add(outer, "ten bytes", 10);
  owner.Add(outer, "empty/");
  owner.Add("f", 1);

  owner.tree.ComputeCounts();
  EXPECT_EQ(std::tuple(outer.GetDirectoryCount(), outer.GetFileCount(), outer.GetSize()),
            std::tuple(1u, 1u, 10u));
  EXPECT_EQ(owner.root().GetSize(), 11u);
  // The size of a directory is the sum of what is below it, 10 here, while its own data length
  // stays 0.
  EXPECT_EQ(outer.GetDataLength(), 0u);

  std::vector<std::u16string> paths;
  EXPECT_EQ(owner.tree.ListDeepDirectories(0, paths, u"D:", 2), 3u);
  // Returns the length of the longest path, 17 for the one that ends in "ten bytes", and lists
  // those over 12. The results are added behind those of the call before, as the comparison below
  // expects.
  EXPECT_EQ(owner.tree.ListLongPaths(paths, u"", false, 12), 17u);
  EXPECT_EQ(paths, (std::vector<std::u16string>{u"D:\\\\outer\\empty", u"\\\\outer\\ten bytes",
                                                u"\\\\outer\\empty\\"}));
}

TEST(ItemTree, MayBeDeeperThanAnyStack) {
  TestOwner owner;
  Item* folder = &owner.root();
  // With 50000 levels, a method that called itself once for each level could use up the stack.
  // This applies to sorting, to searching and to the destruction of the tree at the end.
  for (int depth = 0; depth < 50000; ++depth) folder = &owner.Add(*folder, "d/");
  Item& file = owner.Add(*folder, "file", 3);
  owner.tree.Sort(SortKind::Size);
  EXPECT_EQ(owner.root().GetSize(), 3u);
  EXPECT_EQ(owner.tree.FindByName(u"file", Own), &file);
}

TEST(CheckStates, GoDownToTheChildrenAndUpToTheRoot) {
  using enum CheckState;
  TestOwner owner;
  Item& plain = owner.Add("plain/");
  Item& file = owner.Add(plain, "file");
  Item& mixed = owner.Add("mixed/");
  owner.Add(mixed, "follows");
  Item& apart = owner.Add(mixed, "apart");
  // Shields this item from a state set on a parent, but not from one set on the item itself.
  apart.SetFlags(ItemFlagsA::KeepsCheckState, true);
  const auto states = [&] {
    return std::vector{owner.root().GetCheckState(), plain.GetCheckState(), mixed.GetCheckState()};
  };

  owner.root().SetCheckState(Checked);
  // The shielded item did not follow, so its parent is partly checked, and so is the root above
  // it.
  EXPECT_EQ(states(), (std::vector{Partial, Checked, Partial}));
  apart.SetCheckState(Checked);
  EXPECT_EQ(states(), (std::vector{Checked, Checked, Checked}));
  file.SetCheckState(Unchecked);
  // The file is the only child of plain, which becomes unchecked as a whole. The root now has one
  // child of each state and is therefore partial.
  EXPECT_EQ(states(), (std::vector{Partial, Unchecked, Checked}));
}

}  // namespace
}  // namespace vorx::test
