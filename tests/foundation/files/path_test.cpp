/*
 * Checks how paths are taken apart and joined, and the tree that counts the uses of paths and
 * stores them in two binary forms. The syntax tests need no files, as they only compare texts, and
 * Shown evens out the separators so that one set of expectations serves every platform. The tree
 * tests share a small tree whose nodes are held by pointer, and the indexes they look up exist
 * only after Renumber.
 */
#include <algorithm>

#include "foundation/paths/file_system.h"
#include "foundation/paths/path_tree.h"
#include "platform/unicode.h"
#include "tests/foundation/files/file_helpers.h"

namespace vorx::test {
namespace {

using Texts = std::vector<std::u16string>;

// With backslashes on both targets.
std::string Shown(std::u16string path) {
  std::ranges::replace(path, platform::kPathSeparator, u'\\');
  return ToUtf8(path);
}

TEST(PathSyntax, Components) {
  // A drive always comes back with its backslash, and a leading or doubled separator yields an
  // empty component, while trailing ones yield none. The colon in "b:c" is not at a drive's place,
  // so it stays part of the name.
  const std::pair<std::u16string, Texts> cases[] = {
      {u"", {}},
      {u"C:", {u"C:\\"}},
      {u"C:a", {u"C:\\", u"a"}},
      {u"C:\\a/b\\\\", {u"C:\\", u"a", u"b"}},
      {u"\\", {u""}},
      {u"/a", {u"", u"a"}},
      {u"\\\\server\\share", {u"", u"", u"server", u"share"}},
      {u"a//b:c", {u"a", u"", u"b:c"}},
  };
  for (const auto& [path, components] : cases) {
    const int count = static_cast<int>(components.size());
    EXPECT_EQ(GetPathComponents(path), components);
    EXPECT_EQ(CountPathComponents(path), count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(GetPathComponent(path, i), components[i]);
    // One past the last component, both functions must return an empty text instead of failing.
    EXPECT_EQ(GetPathComponent(path, count) + GetPathFromComponent(path, count), u"");
  }
  EXPECT_EQ(GetPathFromComponent(u"C:\\a\\b", 1), u"a\\b");
}

TEST(PathSyntax, ParentsAndJoins) {
  // The flag of ComposePath asks for a rooted result: "C:" and "file" become C:\file with it, but
  // C:file without. "ab" is no drive, so it gets a leading separator. Asking for more parents than
  // there are gives an empty path.
  const std::pair<std::u16string, const char*> cases[] = {
      {GetParentPath(u"C:\\a"), "C:\\"},
      {GetParentPath(u"C:\\a\\b\\"), "C:\\a"},
      {GetParentPath(u"a\\b", 5), ""},
      {GetParentPath(u"/a"), platform::kHasDriveLetters ? "" : "\\"},
      {ComposePath(true, {u"C:\\data", u"sub\\"}), "C:\\data\\sub"},
      {ComposePath(true, {u"C:", u"file"}), "C:\\file"},
      {ComposePath(true, {u"C:dir"}), "C:\\dir"},
      {ComposePath(true, {u"C:\\", u""}), "C:\\"},
      {ComposePath(true, {u"ab", u"c"}), "\\ab\\c"},
      {ComposePath(false, {u"C:", u"file"}), "C:file"},
      {ComposePath(false, {u"a/", u"/b/"}), "a\\b"},
      {ComposePath(false, {u"a", u"\\", u"b"}), "a\\\\b"},
      {ComposePath(false, {u"\\\\server", u"share"}), "\\\\server\\share"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(Shown(path), expected);

  // Only the last dot starts the extension, and the directory keeps both of its separators.
  const PathParts parts = SplitPath(u"C:\\dir\\file.tar.gz");
  EXPECT_EQ(
      Shown(parts.drive + u"|" + parts.directory + u"|" + parts.name + u"|" + parts.extension),
      "C:|\\dir\\|file.tar|.gz");
  EXPECT_EQ(SplitPath(u"file.txt").directory, u"");
}

class PathTreeTest : public ::testing::Test {
 protected:
  PathTree tree_;
  PathTreeNode* b_ = tree_.AddPath(u"C:\\a\\b");
  // Counts as two uses. The shared parents add up what lies below them, so "C:\a" and "C:\" stand
  // at 3.
  PathTreeNode* c_ = tree_.AddPath(u"C:\\a\\c", 2);
};

TEST_F(PathTreeTest, CountsNumbersAndReleases) {
  PathTreeNode* const other = tree_.AddPath(u"\\\\server\\x");
  EXPECT_EQ(Shown(PathTree::BuildPath(*other)), "\\\\server\\x");
  tree_.Renumber();
  EXPECT_EQ(tree_.FindByIndex(0), nullptr);
  EXPECT_EQ(tree_.FindByIndex(4), b_);
  tree_.Release(other);
  EXPECT_EQ(Shown(tree_.GetPathList()), "C:\\a\\b, C:\\a\\c, C:\\a, C:\\");

  // Releasing another path does not renumber the tree, so the index still leads to the same node.
  EXPECT_EQ(tree_.FindByIndex(4), b_);
  tree_.Release(b_);
  EXPECT_EQ(tree_.FindByIndex(4), nullptr);
  // The parent loses the one use of b_, from 3 to 2, and stays because c_ still needs it.
  EXPECT_EQ(c_->parent()->count(), 2);
  // Gives back both uses at once, after which the parents have none left and go too.
  tree_.Release(c_, 2);
  EXPECT_TRUE(tree_.top_level().empty());
}

TEST_F(PathTreeTest, StoredFormsComeBackAndEveryCutIsNoticed) {
  tree_.Renumber();
  std::vector<uint8_t> archive, flat;
  tree_.Save(archive);
  ASSERT_TRUE(tree_.WriteFlat(flat));
  EXPECT_LE(flat.size(), tree_.GetFlatSize() * 2);

  PathTree loaded, read;
  ByteView input = archive;
  // Load moves the view past what it has read, so an empty view proves that the whole archive was
  // used.
  ASSERT_TRUE(loaded.Load(input) && input.empty());
  EXPECT_EQ(loaded.GetPathList(), tree_.GetPathList());
  EXPECT_EQ(loaded.top_level().front().count(), 3);
  ASSERT_TRUE(read.ReadFlat(u"", input = flat) && input.empty());
  EXPECT_EQ(Shown(PathTree::BuildPath(*read.FindByIndex(c_->index()))), "C:\\a\\c");

  // Every shorter archive must be refused, and a failed Load must leave the tree empty rather than
  // half filled. The flat form is tested by the same loop up to its own length.
  for (size_t size = 1; size < archive.size(); ++size) {
    EXPECT_FALSE(loaded.Load(input = {archive.data(), size}));
    EXPECT_TRUE(loaded.top_level().empty());
    EXPECT_TRUE(size >= flat.size() || !read.ReadFlat(u"", input = {flat.data(), size}));
  }
}

TEST(PathTreeArchive, LayoutAndLimits) {
  using Bytes = std::vector<uint8_t>;
  PathTree tree;
  Bytes saved;
  tree.Save(saved);
  EXPECT_EQ(saved, Bytes{4});

  // Holds a name length of 1, the name in one-byte characters and a count of 7. Save writes two
  // bytes per character, so the form below has an extra 0 after the 'a'.
  const Bytes narrow = {0, 1, 0, 0, 0, 'a', 7, 0, 0, 0, 0};
  ByteView input = narrow;
  ASSERT_TRUE(tree.Load(input, false));
  tree.Save(saved = {});
  EXPECT_EQ(saved, (Bytes{0, 1, 0, 0, 0, 'a', 0, 7, 0, 0, 0, 0}));

  // Claims a name of 0xFFFFFFFF characters with five bytes left, so the length has to be checked
  // against the input before it is used.
  const Bytes huge_name = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
  EXPECT_FALSE(tree.Load(input = huge_name));
  Bytes deep = {0};
  // Builds 100000 nested nodes with empty names. Load must refuse them and not recurse until the
  // stack runs out.
  for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {0, 0, 0, 0, 1, 0, 0, 0, 1});
  EXPECT_FALSE(tree.Load(input = deep));
}

}  // namespace
}  // namespace vorx::test
