#include <gtest/gtest.h>

#include "imagecopy/backup/fat_names.h"
#include "imagecopy/backup/file_distributor.h"

namespace vorx::test {
namespace {

using Chunks = std::vector<std::pair<int32_t, uint64_t>>;

Chunks ChunksOf(const FileDistribution& distribution) {
  Chunks chunks;
  for (const DistributionChunk& chunk : distribution.chunks)
    chunks.emplace_back(chunk.disc, chunk.size);
  return chunks;
}

TEST(FileDistributor, LaysFilesOnTheFirstDiscWithRoom) {
  struct Case {
    const char* name;
    bool keep_whole;
    std::vector<uint64_t> sizes;
    std::vector<Chunks> expected;
  };
  const Case cases[] = {
      {"whole where they fit", true, {60, 60, 30}, {{{0, 60}}, {{1, 60}}, {{0, 30}}}},
      {"a file larger than a disc", true, {250}, {{{0, 100}, {1, 100}, {2, 50}}}},
      {"cut into the free room first",
       true,
       {70, 10, 250},
       {{{0, 70}}, {{0, 10}}, {{0, 20}, {1, 100}, {2, 100}, {3, 30}}}},
      {"as large as a disc", true, {100}, {{{0, 100}}}},
      {"cut without keep-whole", false, {60, 60}, {{{0, 60}}, {{0, 40}, {1, 20}}}},
      // An empty file is restored too, so it lies on the first disc.
      {"empty", true, {0, 100, 0}, {{{0, 0}}, {{0, 100}}, {{0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSequentialFileDistributor discs(c.keep_whole);
    discs.SetDiscCapacity(100);
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      const std::unique_ptr<FileDistribution> distribution = discs.Distribute(c.sizes[i]);
      ASSERT_NE(distribution, nullptr);
      EXPECT_EQ(ChunksOf(*distribution), c.expected[i]) << "file " << i;
    }
  }
}

TEST(FileDistributor, CountsDiscsAndTheirRoom) {
  CSequentialFileDistributor discs(true);
  EXPECT_EQ(discs.Distribute(1), nullptr);  // no capacity yet
  discs.SetDiscCapacity(100);
  discs.Distribute(60);
  discs.Distribute(60);
  EXPECT_EQ(discs.GetDiscCount(), 2);
  EXPECT_EQ(discs.GetUsedBytes(1), 60u);
  EXPECT_EQ(discs.GetUsedBytes(5), 0u);
  EXPECT_EQ(discs.GetFreeBytes(5), 100u);

  uint64_t offset = 0;
  const auto split = discs.Distribute(250);
  ASSERT_NE(split->ChunkOn(2, &offset), nullptr);
  EXPECT_EQ(offset, 80u);  // 40 on disc 0 and 40 on disc 1 come first
  EXPECT_EQ(split->ChunkOn(7, &offset), nullptr);
}

TEST(FatNames, RestrictAndNumber) {
  const std::pair<std::u16string, std::u16string> restricted[] = {
      {u"Long file name.text", u"LONG_FIL.TEX"},
      {u"a.b.c", u"A_B.C"},
      {u"readme", u"README"},
      {u".profile", u".PRO"},
      {u"x+y=z.txt", u"X_Y_Z.TXT"},
      {u"trail.", u"TRAIL"}};
  for (const auto& [name, expected] : restricted) EXPECT_EQ(fat_names::Restrict(name), expected);
  EXPECT_EQ(fat_names::Number(u"LONG_FIL.TEX", 1), u"LONG_F~1.TEX");
  EXPECT_EQ(fat_names::Number(u"AB.TXT", 12), u"AB~12.TXT");
  EXPECT_EQ(fat_names::Number(u"ABCDEFGH", 123), u"ABCD~123");
}

TEST(FatNames, ClashesAreNumberedInTheirOrder) {
  fat_names::UniqueNames names;
  EXPECT_EQ(names.MakeUnique(u"Report.doc"), "REPORT.DOC");
  EXPECT_EQ(names.MakeUnique(u"REPORT.DOC"), "REPORT~1.DOC");
  EXPECT_EQ(names.MakeUnique(u"A.TXT"), "A.TXT");
  EXPECT_EQ(names.MakeUnique(u"A.TXT"), "A~1.TXT");
  EXPECT_EQ(names.MakeUnique(u"A.TXT"), "A~1~2.TXT");
}

// Names that the code page cannot hold would all be "??" there: they are told apart as written.
TEST(FatNames, UnmappableNamesAreUniqueAsWritten) {
  fat_names::UniqueNames names(CodePage::DosUs);
  EXPECT_EQ(names.MakeUnique(u"\u65E5\u672C.TXT"), "__.TXT");
  EXPECT_EQ(names.MakeUnique(u"\u4E2D\u56FD.TXT"), "__~1.TXT");
}

}  // namespace
}  // namespace vorx::test
