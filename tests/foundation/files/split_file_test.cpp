#include "foundation/files/split_file.h"

#include "foundation/files/file_settings.h"
#include "foundation/files/sector_buffer_pool.h"
#include "foundation/files/split_cache_file.h"
#include "foundation/paths/file_system.h"
#include "tests/foundation/files/file_helpers.h"
#include "tests/support/test_settings.h"

namespace vorx::test {
namespace {

using SplitFiles = FolderTest;

TEST_F(SplitFiles, FullLastPartIsFollowedByAnEmptyOne) {
  CSplittedImageFile image(folder_.Path("a.iso"), true, 4);
  ASSERT_EQ(Put(image, "01234567"), kFileOk);
  EXPECT_EQ(image.GetLength(), 8);
  ASSERT_EQ(image.Close(), kFileOk);
  EXPECT_EQ(folder_.Read("a.iso"), "0123");
  EXPECT_EQ(folder_.Read("a.iso.001"), "4567");
  EXPECT_TRUE(PathExists(folder_.Path("a.iso.002")));

  folder_.Write("a.iso.004", "after a gap");
  EXPECT_EQ(image.Delete(), kFileOk);
  EXPECT_FALSE(PathExists(folder_.Path("a.iso")) || PathExists(folder_.Path("a.iso.002")));
  EXPECT_TRUE(PathExists(folder_.Path("a.iso.004")));
}

TEST_F(SplitFiles, ReadingGoesOnAfterAReadThatEndedWithAPart) {
  folder_.Write("a.001", "4567");
  CSplittedImageFile image(folder_.Write("a", "0123"), false);
  EXPECT_EQ(Get(image, 4), "0123");
  EXPECT_EQ(image.Seek(SeekOrigin::Current, 1), SplittedPFile::kNoPart);
  EXPECT_EQ(Get(image, 5, SplittedPFile::kEndOfParts), "4567");
  EXPECT_EQ(Get(image, 5), "");

  ASSERT_EQ(image.Seek(SeekOrigin::Start, 1), kFileOk);
  EXPECT_NE(image.SetEnd(), kFileOk);
  CSplittedCachePFile cache(folder_.Path("a"), false);
  EXPECT_EQ(Get(cache, 20), "01234567");
}

TEST_F(SplitFiles, EndOfAnUnsplitImageIsNoError) {
  CSplittedImageFile image(folder_.Write("a", "0123"), false);
  EXPECT_EQ(image.Seek(SeekOrigin::End, 0), kFileOk);
  EXPECT_EQ(PositionOf(image), 4u);
  EXPECT_EQ(image.Seek(SeekOrigin::End, 1), SplittedPFile::kNoPart);
  EXPECT_EQ(image.GetError(), kFileOk);
  EXPECT_TRUE(ERRMyList().IsEmpty());
}

TEST_F(SplitFiles, APartThatCannotBeCutFailsTheFile) {
  Link("a.001", "/dev/null");  // takes every write, but cannot be cut
  CSplittedImageFile image(folder_.Path("a"), true, 4);
  ASSERT_EQ(Put(image, "012345"), kFileOk);
  EXPECT_NE(image.SetEnd(), kFileOk);
  EXPECT_NE(image.Close(), kFileOk);
}

TEST_F(SplitFiles, FileThatCannotBeOpenedSaysSo) {
  CSplittedImageFile missing(folder_.Path("missing"), false);
  EXPECT_EQ(missing.GetError(), platform::kErrorFileNotFound);
  Get(missing, 1, SplittedPFile::kNoPart);
  EXPECT_EQ(CSplittedImageFile(folder_.Path("no/a"), true).GetError(),
            platform::kErrorPathNotFound);
  EXPECT_NE(CSplittedCachePFile(folder_.Path("missing"), false).GetError(), kFileOk);
  CSplittedCachePFile unwritable(folder_.Path("no/a"), true);
  EXPECT_NE(Put(unwritable, "x"), kFileOk);
}

TEST_F(SplitFiles, CacheGivesUpWhenItsPartsCannotTransfer) {
  TestSettings settings;
  settings.SetInt(u"Cache", u"UnBufPFileFlags", ToNumber(UnbufferedUse::CacheFiles));
  CSplittedCachePFile cache(folder_.Write("a", "content"), true);
  std::vector<SectorBufferPool::Lease> all_buffers;
  while (auto buffer = PortableUnBufPool().Acquire()) all_buffers.push_back(std::move(buffer));
  Get(cache, 7, kFileFailed);
  EXPECT_NE(Put(cache, "new"), kFileOk);
  all_buffers.clear();
  EXPECT_EQ(Get(cache, 7), "content");
  EXPECT_NE(cache.Close(), kFileOk);
}

TEST_F(SplitFiles, EmptyBaseReadsAsEmpty) {
  CSplittedCachePFile cache(folder_.Write("a", ""), false);
  CSplittedImageFile image(folder_.Path("a"), false);
  EXPECT_EQ(Get(cache, 5) + Get(image, 5), "");
}

}  // namespace
}  // namespace vorx::test
