// Encoding through the installed plug-in, judged by ffprobe.
#include <gtest/gtest.h>

#include <string>

#include "audiovideo/vcd/avi_vcd_file_item.h"
#include "audiovideo/vcd/source_encoding.h"
#include "audiovideo/vcd/stream_checks.h"
#include "audiovideo/vcd/video_encoding.h"
#include "platform/file_system.h"
#include "platform/unicode.h"
#include "support/errors/error_list.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

class AbortingProgress final : public CProgress {
 public:
  bool IsAborted() override { return true; }
};

bool IsEmptyFolder(const std::u16string& folder) {
  platform::FolderReader reader(folder);
  platform::FolderEntry entry;
  return !reader.Next(&entry);
}

class EncodingJudged : public ::testing::Test {
 protected:
  EncodingJudged() {
    MustRun(
        "ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=30:duration=3 -f lavfi -i "
        "sine=frequency=440:sample_rate=48000:duration=3 -c:v mpeg4 -c:a pcm_s16le " +
        Quote(sources_.Host("clip.avi")));
  }

  EncodingSettings Settings(bool super_video_cd, bool ntsc) {
    return {.super_video_cd = super_video_cd, .ntsc = ntsc, .temp_folder = temp_.Path()};
  }

  TempFolder sources_;
  TempFolder temp_;
};

// A video in another format becomes MPEG-1 at 352 x 288 with Layer II for a PAL Video CD, MPEG-2
// at 480 x 480 for an NTSC Super Video CD, and nothing of the encoding is left once the encoded
// file is removed.
TEST_F(EncodingJudged, EncodesForEitherTargetAndLeavesTheFolderEmpty) {
  struct Case {
    bool super_video_cd;
    bool ntsc;
    const char* video;
  };
  for (const Case& item : {Case{false, false, "mpeg1video,352,288,25/1"},
                           Case{true, true, "mpeg2video,480,480,30000/1001"}}) {
    SCOPED_TRACE(item.video);
    SourceEncoding encoding(sources_.Path("clip.avi"));
    EncodingEstimate estimate;
    ASSERT_TRUE(encoding.Scan(Settings(item.super_video_cd, item.ntsc), &estimate));
    EXPECT_EQ(estimate.frame_count, 90u);
    EXPECT_EQ(estimate.playing_time, 225u);
    CProgress progress;
    ASSERT_EQ(encoding.Encode(progress, 0, 100, Settings(item.super_video_cd, item.ntsc)),
              EncodingOutcome::Encoded);
    const std::u16string& path = encoding.output_file();
    const std::string output =
        Quote(temp_.Host(ToUtf8(path.substr(path.find_last_of(u"/\\") + 1))));
    EXPECT_EQ(MustRun("ffprobe -v error -select_streams v -show_entries "
                      "stream=codec_name,width,height,r_frame_rate -of csv=p=0 " +
                      output + " | head -n 1 | cut -d , -f 1-4"),
              std::string(item.video) + "\n");
    EXPECT_EQ(MustRun("ffprobe -v error -select_streams a -show_entries "
                      "stream=codec_name,sample_rate,channels,bit_rate -of csv=p=0 " +
                      output),
              item.super_video_cd ? "mp2,44100,2,160000\n" : "mp2,44100,2,224000\n");
    encoding.DeleteTempFile();
    EXPECT_TRUE(IsEmptyFolder(temp_.Path()));
  }
}

TEST_F(EncodingJudged, AnAbortLeavesNothingOnceTheOutputIsRemoved) {
  SourceEncoding encoding(sources_.Path("clip.avi"));
  EncodingEstimate estimate;
  ASSERT_TRUE(encoding.Scan(Settings(false, false), &estimate));
  ERRClearErrors();
  AbortingProgress progress;
  EXPECT_EQ(encoding.Encode(progress, 0, 100, Settings(false, false)), EncodingOutcome::Aborted);
  encoding.DeleteTempFile();
  EXPECT_TRUE(IsEmptyFolder(temp_.Path()));
  for (const CErrorClone& entry : ERRMyList().GetEntries()) {
    EXPECT_NE(entry.GetTypeName(), u"AVIVCDFILEITEM");
  }
}

// The item of a video in another format: an estimate before, and after the encoding a stream that
// meets what its disc asks, read like an MPEG file's.
TEST_F(EncodingJudged, TheItemBecomesAConformingTrackOfItsDisc) {
  for (bool super_video_cd : {false, true}) {
    SCOPED_TRACE(super_video_cd ? "Super Video CD" : "Video CD");
    const VideoEncodingTarget target{.super_video_cd = super_video_cd,
                                     .standard = VideoStandard::Pal,
                                     .temporary_folder = temp_.Path()};
    std::unique_ptr<CVCDFileItem> item = MakeVideoItem(sources_.Path("clip.avi"), false, target);
    ASSERT_TRUE(item && item->IsKindOf(ItemKind::AviFileItem));
    EXPECT_EQ(item->GetProbedFrameCount(), 90);
    ASSERT_TRUE(item->ScanSource());
    EXPECT_TRUE(item->IsValid());
    EXPECT_TRUE(item->NeedsEncoding());
    EXPECT_EQ(item->GetSizeInBlocks(), super_video_cd ? 367u : 255u);

    ASSERT_TRUE(item->Encode(nullptr, 0, 100));
    const MpegStreamInfo& info = item->GetStreamInfo();
    EXPECT_EQ(CheckStreamInfo(info, super_video_cd), 0u);
    EXPECT_EQ(info.mpeg2, super_video_cd);
    EXPECT_EQ(item->GetSizeInBlocks(), info.sector_count + 90);
    ASSERT_TRUE(item->Open());
    std::string sectors(CVCDFileItem::kSectorSize * item->GetSizeInBlocks(), '\0');
    uint32_t read = 0;
    EXPECT_TRUE(item->Read(sectors.data(), static_cast<uint32_t>(sectors.size()), &read));
    EXPECT_EQ(read, sectors.size());
    item->Close();
    // The plug-in reads the video that it encodes; an MPEG file that is burned as it lies is no
    // business of it, so an item of one is made without asking it.
    const auto& encoded = static_cast<const CAVIVCDFileItem&>(*item);
    EXPECT_FALSE(CVCDFileItem(encoded.GetOutputFile(), 0).GetProbedFrameCount());
    item->DeleteTemporaryFile();
    EXPECT_TRUE(IsEmptyFolder(temp_.Path()));
  }
}

}  // namespace
}  // namespace vorx::test
