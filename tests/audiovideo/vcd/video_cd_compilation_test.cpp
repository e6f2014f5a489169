// The Video CD compilation as the burn and the engine module that lays out the disc see it.
#include <gtest/gtest.h>

#include "audiovideo/vcd/video_cd_compilation.h"
#include "contracts/module_names.h"
#include "platform/process.h"
#include "support/errors/error_list.h"
#include "tests/audiovideo/vcd/mpeg_fixture.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

// The files of the items lie in a folder that belongs to the fixture, so they outlast every
// compilation that a test makes in its body.
class VideoCdCompilationTest : public ::testing::Test {
 protected:
  // Makes a scanned track of 40 sectors, 20 of video and 20 of audio. A scan that fails is noted
  // without ending the test, and the item is returned all the same.
  std::unique_ptr<CVCDFileItem> Item(std::string_view name, CRational pause) {
    auto item =
        std::make_unique<CVCDFileItem>(folder_.Write(name, MpegFixture::Clip(20).Text()), 0);
    EXPECT_TRUE(item->ScanSource());
    item->SetPause(pause);
    return item;
  }

  TempFolder folder_;
};

// ChainItems puts the placeholder in the list when there is no video. The list functions show it,
// the media functions that the engine uses do not, and NotifyEndOfBurn takes it out, so that the
// compilation is empty again.
TEST_F(VideoCdCompilationTest, AnEmptyDiscBurnsAPlaceholderThatTheEngineDoesNotSee) {
  CVCDCompilation compilation(false, nullptr);
  compilation.ChainItems();
  ASSERT_EQ(compilation.GetListItemCount(), 1);
  EXPECT_EQ(compilation.GetListItem(0)->GetName(), u"<< dummy >>");
  EXPECT_EQ(compilation.GetMediaCount(), 0);
  EXPECT_EQ(compilation.GetMedia(0), nullptr);
  EXPECT_EQ(compilation.GetItem(0), compilation.GetListItem(0));
  EXPECT_TRUE(compilation.NotifyEndOfBurn());
  EXPECT_EQ(compilation.GetListItemCount(), 0);
}

// Items are accepted at 0 and 1, but 3 is refused because it would leave a gap at 2. The numbers
// begin at 2 because track 1 of a Video CD holds the file system.
TEST_F(VideoCdCompilationTest, NumbersTheTracksFromTwoAndShowsThemToTheEngine) {
  CVCDCompilation compilation(false, nullptr);
  ASSERT_TRUE(compilation.InsertItemAt(0, Item("a.mpg", CRational::Invalid())));
  ASSERT_TRUE(compilation.InsertItemAt(1, Item("b.mpg", CRational::FromFrames(150))));
  EXPECT_FALSE(compilation.InsertItemAt(3, Item("c.mpg", CRational::Invalid())));
  compilation.ChainItems();
  EXPECT_EQ(compilation.GetListItemCount(), 2);
  EXPECT_EQ(compilation.GetMediaCount(), 2);
  EXPECT_EQ(compilation.GetVideoCount(), 2);
  EXPECT_EQ(compilation.GetPictureCount(), 0);
  EXPECT_EQ(compilation.GetIndexInKind(1), 1);
  EXPECT_EQ(compilation.GetIndexInKind(2), -1);
  CVCDItem* first = compilation.GetVCDItem(0);
  CVCDItem* second = compilation.GetVCDItem(1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetNextItem(), second);
  EXPECT_EQ(second->GetNextItem(), nullptr);
  EXPECT_EQ(static_cast<CVCDFileItem*>(first)->GetTrackNumber16(), 2);
  EXPECT_EQ(static_cast<CVCDFileItem*>(second)->GetTrackNumber16(), 3);
  EXPECT_EQ(compilation.GetVideo(1), static_cast<vcd_engine::IVideoItem*>(second));

  // An invalid pause reaches the engine as -1, a pause of 150 frames (two seconds at 75 a second)
  // as 150.
  const struct {
    int32_t index;
    int32_t start;
  } starts[] = {{0, -1}, {1, 150}};
  for (const auto& s : starts) {
    vcd_engine::IMediaItem* media = compilation.GetMedia(s.index);
    ASSERT_TRUE(media);
    EXPECT_EQ(media->GetStartPosition(), s.start);
    EXPECT_TRUE(media->IsVideo());
    EXPECT_NE(media->GetInterface(vcd_engine::kVideoItemId), nullptr);
    EXPECT_EQ(media->GetInterface(vcd_engine::kPictureItemId), nullptr);
    // What GetMedia gave is handed back after the last check that uses it.
    media->Release();
  }
}

TEST_F(VideoCdCompilationTest, OnlyAVideoCdNamesItsCdiApplication) {
  for (const bool super_video_cd : {false, true}) {
    CVCDCompilation compilation(super_video_cd, nullptr);
    compilation.PrepareCDiApplication(0);
    const DataSettings& settings = compilation.GetIsoPart().settings();
    // Compared with the negated kind, each line checks both ways: the text must be there on a
    // Video CD and must differ on a Super Video CD.
    EXPECT_EQ(settings.iso_texts.system == "CD-RTOS CD-BRIDGE", !super_video_cd);
    EXPECT_EQ(settings.iso_texts.application == "CDI/CDI_VCD.APP;1", !super_video_cd);
    EXPECT_EQ(settings.wide_texts.application == u"CDI/CDI_VCD.APP;1", !super_video_cd);
  }
}

TEST_F(VideoCdCompilationTest, TheEngineLaysOutTheContentForTheDataTracksGenerator) {
  CVCDCompilation compilation(true, nullptr);
  EXPECT_TRUE(compilation.BuildContent());
  // Set after BuildContent, so the entry that is expected below cannot come from it.
  const ErrorMark mark;
  EXPECT_EQ(compilation.GetGeneratorLibraryName(nullptr, nullptr), kIsoGeneratorModule);
  EXPECT_TRUE(mark.HasNewEntries()) << "the compatibility options of a Super Video CD";
  EXPECT_EQ(compilation.GetIsoCompilation(), &compilation.GetIsoPart());
  EXPECT_EQ(compilation.GetListItemCount(), 1) << "the placeholder of a disc without videos";
  EXPECT_EQ(compilation.GetMediaCount(), 0);
  EXPECT_TRUE(compilation.GetIsoPart().IsMode2());
  uint32_t problems = 0;
  EXPECT_FALSE(compilation.CheckStreamInfo(nullptr, &problems));
  EXPECT_EQ(compilation.GetFrameSize(), (FrameSize{480, 576}));
  compilation.SetVideoStandard(VideoStandard::Ntsc);
  EXPECT_EQ(compilation.GetFrameSize(), (FrameSize{480, 480}));
}

// A video that records how the compilation has it encoded.
struct EncodingLog {
  // One pair for each call of Encode: where its share of the progress begins and ends, in percent.
  std::vector<std::pair<int32_t, int32_t>> ranges;
  std::vector<std::optional<platform::ProcessPriority>> priorities;
  int deleted = 0;
};

class PendingVideo final : public CVCDFileItem {
 public:
  PendingVideo(EncodingLog& log, bool fails)
      : CVCDFileItem(u"pending", NoFile{}), log_(log), fails_(fails) {}

  // Stays true after a failed attempt, since only a success sets encoded_.
  bool NeedsEncoding() const override { return !encoded_; }
  bool Encode(VideoScanProgress* /*progress*/, int32_t first, int32_t last) override {
    log_.ranges.emplace_back(first, last);
    // Taken during the call, which is when the priority has to be normal; afterwards the old one
    // is back.
    log_.priorities.push_back(platform::GetProcessPriority());
    encoded_ = !fails_;
    return encoded_;
  }
  void DeleteTemporaryFile() override { ++log_.deleted; }

 private:
  EncodingLog& log_;
  const bool fails_;
  bool encoded_ = false;
};

TEST_F(VideoCdCompilationTest, EncodesEachVideoInItsShareOfTheProgressAtNormalPriority) {
  using platform::ProcessPriority;
  // Raising the priority again needs a right that the test may lack.
  const bool priorities = platform::SetProcessPriority(ProcessPriority::BelowNormal) &&
                          platform::SetProcessPriority(ProcessPriority::Normal) &&
                          platform::SetProcessPriority(ProcessPriority::BelowNormal);
  // With -1 no index matches and all four videos succeed; with 1 the second one fails.
  for (const int failing : {-1, 1}) {
    // Declared before the compilation, as the items hold a reference to it until they are
    // destroyed.
    EncodingLog log;
    CVCDCompilation compilation(false, nullptr);
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(compilation.InsertItemAt(i, std::make_unique<PendingVideo>(log, i == failing)));
    }
    ASSERT_TRUE(compilation.BuildContent());
    // A failed encoding shows as an empty name here, although BuildContent has returned true.
    const std::u16string generator = compilation.GetGeneratorLibraryName(nullptr, nullptr);
    if (failing < 0) {
      EXPECT_EQ(generator, kIsoGeneratorModule);
      EXPECT_EQ(log.ranges,
                (std::vector<std::pair<int32_t, int32_t>>{{0, 25}, {25, 50}, {50, 75}, {75, 100}}));
      EXPECT_EQ(log.deleted, 0);
    } else {
      EXPECT_EQ(generator, u"");
      EXPECT_EQ(log.ranges.size(), 2u) << "the encoding stops at the first failure";
      // Four deletions against two calls of Encode: the videos that were never reached are told to
      // delete as well.
      EXPECT_EQ(log.deleted, 4) << "the encoded files of all go";
    }
    if (priorities) {
      for (const auto& priority : log.priorities) EXPECT_EQ(priority, ProcessPriority::Normal);
      EXPECT_EQ(platform::GetProcessPriority(), ProcessPriority::BelowNormal) << "restored";
    }
  }
  // Later tests in the same process start at normal priority again.
  platform::SetProcessPriority(ProcessPriority::Normal);
}

}  // namespace
}  // namespace vorx::test
