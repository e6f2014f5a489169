#include <gtest/gtest.h>

#include "contracts/module_names.h"
#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/text_assertions.h"

namespace vorx::test {
namespace {

class FatGenerator : public testing::Test {
 protected:
  std::string Generate() {
    return test::Generate(kFatGeneratorModule, compilation, temp.Path("a.img"));
  }
  std::string Run(const std::string& command) {
    return MustRun("cd " + Quote(temp.Host()) + " && PATH=$PATH:/sbin && " + command);
  }
  std::string CheckAndCompare() {
    Run("rm -rf out && mkdir out && mcopy -s -m -i a.img :: out && diff -r in out");
    return Run("fsck.fat -n -v a.img");
  }
  void Emulate(uint8_t media_type) {
    compilation.boot_entry = BootEntry{};
    (*compilation.boot_entry)[33] = media_type;
  }

  TempFolder temp;
  MemoryCompilation compilation;
};

TEST_F(FatGenerator, TypeFollowsTheSizeOfTheContent) {
  AddTree(compilation, SampleTree(255));
  WriteTree(temp, "in", SampleTree(255));
  MemoryItem& filler = compilation.AddFileFrom("filler", temp.Path("in/filler"), 0);
  // The sample takes 237 clusters, so the sizes lie on both sides of each type's limit.
  const std::pair<uint64_t, const char*> cases[] = {
      {1, "12 bit"}, {3800, "12 bit"}, {3848, "16 bit"}, {65200, "16 bit"}, {65288, "32 bit"}};
  for (const auto& [clusters, type] : cases) {
    filler.size = clusters * 2048;
    Run("truncate -s " + std::to_string(filler.size) + " in/filler");
    ASSERT_EQ(Generate(), "");
    EXPECT_TRUE(Mentions(CheckAndCompare(), {type})) << clusters;
  }
  EXPECT_EQ(Run("stat -c %Y out/README"), std::to_string(kItemTime.GetTime64()) + "\n");
  EXPECT_TRUE(Mentions(Run("mlabel -s -i a.img ::"), {"TEST"}));
}

TEST_F(FatGenerator, BootImageHoldsTheSecondTreeInTheEmulatedFormat) {
  compilation.AddFile("not in the boot image", "x");
  MemoryCompilation boot_files;
  AddTree(boot_files, SampleTree(64));
  WriteTree(temp, "in", SampleTree(64));
  compilation.second_root = &boot_files.root();
  const std::pair<uint8_t, const char*> cases[] = {
      {0, "512 bytes per logical"}, {1, "2400 sectors"}, {2, "2880 sectors"}, {3, "5760 sectors"}};
  for (const auto& [media_type, format] : cases) {
    Emulate(media_type);
    ASSERT_EQ(Generate(), "");
    EXPECT_TRUE(Mentions(CheckAndCompare(), {format}));
  }
  boot_files.AddFile("too much", "").size = 2880 * 1024;
  EXPECT_TRUE(Mentions(Generate(), {"do not fit"}));
}

TEST_F(FatGenerator, NamesThatFatCannotKeepApartAreChanged) {
  for (const char* name : {"readme.txt", "README.TXT", "a_b", "a?b", "dot.", "long name.txt",
                           "LONGNA~1.TXT", ".profile"}) {
    compilation.AddFile(name, name);
  }
  ASSERT_EQ(Generate(), "");
  Run("fsck.fat -n a.img && mkdir out && mcopy -s -i a.img :: out");
  EXPECT_EQ(Run("cd out && grep -r . | LC_ALL=C sort"),
            ".profile:.profile\nLONGNA~1.TXT:LONGNA~1.TXT\nREADME.TXT:README.TXT\na_b (2):a?b\n"
            "a_b:a_b\ndot_:dot.\nlong name.txt:long name.txt\nreadme (2).txt:readme.txt\n");
}

TEST_F(FatGenerator, RootGrowsForManySimilarNames) {
  for (int i = 0; i < 1200; ++i) compilation.AddFile("a similar name " + std::to_string(i), "");
  ASSERT_EQ(Generate(), "");
  EXPECT_TRUE(Mentions(Run("fsck.fat -n a.img"), {"1201 files"}));
}

TEST_F(FatGenerator, RefusesWhatFatCannotHold) {
  MemoryItem& file = compilation.AddFile("file", "x");
  file.size = uint64_t{1} << 32;
  EXPECT_TRUE(Mentions(Generate(), {"/file", "4 GiB"}));
  file.size = 1;
  file.kind = EntryKind::Imported;
  EXPECT_TRUE(Mentions(Generate(), {"/file", "another session"}));
}

}  // namespace
}  // namespace vorx::test
