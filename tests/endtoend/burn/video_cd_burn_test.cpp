// VorxBurn of Video CDs: the caller's videos become tracks and are checked, and vcd-info reads the
// disc that the simulated CD-R recorded from its cue sheet.
#include <regex>

#include "support/text/text.h"
#include "tests/audiovideo/vcd/mpeg_fixture.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

class VideoCdBurn : public BurnTest {
 protected:
  // To the image recorder unless a recorder is given; the caller's ISO track goes with them.
  int32_t BurnVideos(const std::vector<std::pair<std::string, int32_t>>& files,
                     bool super_video_cd = false, VORX_DEVICE_HANDLE recorder = nullptr) {
    if (!recorder) {
      recorder = OpenImageRecorder();
      VorxInitImageRecorder(recorder, folder_.Path("vcd.img").c_str(), 0, VORX_MEDIA_CD);
    }
    std::vector<std::string> names;
    for (const auto& [name, kind] : files) names.push_back(ToUtf8(folder_.Path(name)));
    std::vector<std::byte> storage(sizeof(VORX_WRITE_VIDEO_CD) +
                                   files.size() * sizeof(VORX_VIDEO_ITEM));
    auto* record =
        new (storage.data()) VORX_WRITE_VIDEO_CD{.super_video_cd = super_video_cd,
                                                 .item_count = static_cast<uint32_t>(files.size()),
                                                 .iso_track = track_};
    for (size_t i = 0; i < files.size(); ++i) {
      record->items[i] = {
          .pause_blocks = -1, .long_file_name = names[i].c_str(), .kind = files[i].second};
    }
    return BurnRecord(recorder, VORX_FORMAT_VIDEO_CD, record);
  }
};

TEST_F(VideoCdBurn, RefusesAVideoThatCannotBeATrack) {
  folder_.Write("clip.mpg", MpegFixture::Clip(20).Text());
  folder_.Write("short.mpg", MpegFixture::Clip(5).Text());
  folder_.Write("clip.avi", "RIFF\x10\0\0\0AVI LIST");
  const struct {
    std::vector<std::pair<std::string, int32_t>> files;
    std::vector<std::string> said;
  } cases[] = {
      {{{"clip.avi", VORX_VIDEO_MPEG}}, {"clip.avi: The video file cannot be read."}},
      {{{"clip.mpg", VORX_VIDEO_TO_ENCODE}}, {"clip.mpg: The video file has no frame rate."}},
      {{{"short.mpg", VORX_VIDEO_MPEG}}, {"packs fit Video CD sectors"}},
      {{{"clip.mpg", 7}}, {"of kind 7 is neither MPEG nor to be encoded"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BurnVideos(c.files), VORX_BURN_FAILED) << c.files[0].first;
    for (const std::string& text : c.said) EXPECT_TRUE(Logged(text)) << text << "\n" << log_;
  }
  EXPECT_FALSE(Shell("test -s " + Quote(folder_.Host("vcd.img"))).ok());
}

// Written track by track, each track lies behind the run-out of the one before, and its file must
// point at its first block all the same. (The disc written at once is judged whole in
// tests/audiovideo/vcd/judged.)
TEST_F(VideoCdBurn, TheFilesOfTheTracksPointAtThemWhenTheyAreWrittenTrackByTrack) {
  folder_.Write("clip.mpg", MpegFixture::Clip(20).Text());
  SimulatedDrive drive("cd-r");
  EXPECT_EQ(BurnVideos({{"clip.mpg", VORX_VIDEO_MPEG}, {"clip.mpg", VORX_VIDEO_MPEG}}, false,
                       OpenDrive('E')),
            VORX_BURN_OK)
      << log_;
  EXPECT_FALSE(Logged("CDI_VCD.CFG")) << "a missing CD-i configuration is no error\n" << log_;
  EXPECT_EQ(drive.Refused(), "");
  const std::string info =
      MustRun("vcd-info --no-banner --cue-file " + Quote(drive.HostCueFile()) + " 2>&1");
  EXPECT_NE(info.find("VCD 2.0 detected"), std::string::npos) << info;
  for (const char* track : {"2", "3"}) {
    const std::string file = std::string("AVSEQ0") + static_cast<char>(track[0] - 1) + ".DAT";
    std::smatch start, extent;
    ASSERT_TRUE(std::regex_search(
        info, start, std::regex(std::string("\n +") + track + ": \\S+ +0*([0-9]+) +XA")))
        << info;
    ASSERT_TRUE(std::regex_search(info, extent, std::regex("LSN +([0-9]+)\\][^\n]*" + file)))
        << info;
    EXPECT_EQ(start[1], extent[1]) << file;
  }
  ExpectDataIn(drive.HostFile());
}

}  // namespace
}  // namespace vorx::test
