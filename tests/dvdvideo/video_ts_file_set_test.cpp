/*
 * Builds a VideoTsFileSet from a single item of the items tree and checks which title sets it
 * finds, when it is valid and how it joins title VOBs. Each test first writes a small DVD-Video to
 * disk and takes away files if it needs a gap. AddFolder must come after that, because the items
 * that FindInVideoTs looks up exist only once the folder is in the tree.
 */
#include <gtest/gtest.h>

#include "dvdvideo/files/video_ts_file_set.h"
#include "tests/dvdvideo/dvd_video_fixture.h"

namespace vorx::test {
namespace {

class FileSet : public DvdVideoTest {};

TEST_F(FileSet, TakesTitleSetsUpToTheFirstMissingIfo) {
  MiniDvdVideo{
      .title_sets = {{.title_vob_sectors = {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {.menu_sectors = 2}, {}}}
      .Write(folder_);
  std::filesystem::remove(folder_.Host("dvd/VIDEO_TS/VTS_02_0.IFO"));
  AddFolder("dvd/VIDEO_TS");
  // The third title set lies behind the gap, so it does not count, even though the search starts
  // from its own VOB.
  const VideoTsFileSet set(*FindInVideoTs(u"VTS_03_1.VOB"));
  EXPECT_TRUE(set.IsValid());
  ASSERT_EQ(set.title_sets().size(), 1u);
  EXPECT_EQ(set.title_sets()[0].title_vobs.size(), 9u);
  EXPECT_EQ(set.title_sets()[0].menu_vob, nullptr);
  EXPECT_EQ(set.FindTitleSet(*FindInVideoTs(u"VTS_01_7.VOB")), &set.title_sets()[0]);
  EXPECT_EQ(set.FindTitleSet(*FindInVideoTs(u"VIDEO_TS.VOB")), nullptr);
}

TEST_F(FileSet, NeedsEveryBupAndAFolderCalledVideoTs) {
  MiniDvdVideo{}.Write(folder_);
  std::filesystem::remove(folder_.Host("dvd/VIDEO_TS/VTS_01_0.BUP"));
  AddFolder("dvd/VIDEO_TS");
  EXPECT_FALSE(VideoTsFileSet(*FindInVideoTs(u"VTS_01_1.VOB")).IsValid());
  EXPECT_EQ(
      VideoTsFileSet(*FindInVideoTs(u"VTS_01_0.VOB")).FindTitleSet(*FindInVideoTs(u"VTS_01_0.VOB")),
      nullptr);
  CBaseIsoItemInfo* video_ts = FindInVideoTs(u"VTS_01_1.VOB")->GetParent();
  video_ts->SetName(u"MOVIE");
  EXPECT_FALSE(VideoTsFileSet(*CIsoItemsTree::FindChild(u"VTS_01_1.VOB", NameKind::Own, video_ts))
                   .IsValid());
}

TEST_F(FileSet, ReadsTheTitleVobsBackToBack) {
  MiniDvdVideo{}.Write(folder_);
  AddFolder("dvd/VIDEO_TS");
  const VideoTsFileSet set(*FindInVideoTs(u"VIDEO_TS.IFO"));
  ASSERT_EQ(set.title_sets().size(), 1u);
  const std::unique_ptr<PFile> vobs = VideoTsFileSet::OpenTitleVobs(set.title_sets()[0]);
  ASSERT_TRUE(vobs);
  const std::string expected =
      folder_.Read("dvd/VIDEO_TS/VTS_01_1.VOB") + folder_.Read("dvd/VIDEO_TS/VTS_01_2.VOB");
  std::string read(expected.size(), '\0');
  ASSERT_TRUE(vobs->ReadExactly(read.data(), static_cast<uint32_t>(read.size())));
  // Comparing inside EXPECT_TRUE keeps a failure from printing the binary contents.
  EXPECT_TRUE(read == expected);
  EXPECT_EQ(vobs->GetLength(), static_cast<int64_t>(expected.size()));
}

}  // namespace
}  // namespace vorx::test
