// VorxBurn of Video CDs to the simulated CD-R: the caller's videos become tracks and are checked,
// and vcd-info, vcdxrip and ffprobe judge the disc from the drive's cue sheet.
#include <fstream>
#include <regex>

#include "support/text/text.h"
#include "tests/audiovideo/vcd/mpeg_fixture.h"
#include "tests/audiovideo/vcd/video_cd_clips.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

class VideoCdBurn : public BurnTest {
 protected:
  // To the image recorder unless a recorder is given; the caller's ISO track goes with them.
  int32_t BurnVideos(const std::vector<std::pair<std::string, int32_t>>& files,
                     bool super_video_cd = false, VORX_DEVICE_HANDLE recorder = nullptr,
                     uint32_t flags = 0) {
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
    return BurnRecord(recorder, VORX_FORMAT_VIDEO_CD, record, VORX_BURN_WRITE | flags);
  }

  // Every point of the scan information that vcd-info reads from the disc lies in a sector of
  // the disc image that begins a group of pictures with its I picture.
  void ExpectScanPointsOnPictures(const std::string& cue, size_t expected_points) {
    const std::string scan =
        MustRun("vcd-info --no-banner --show-scandata --cue-file " + Quote(cue) + " 2>&1");
    EXPECT_NE(scan.find("EXT/SCANDATA.DAT"), std::string::npos) << scan;
    EXPECT_EQ(scan.find("WARN"), std::string::npos) << scan;
    std::ifstream image(cue.substr(0, cue.size() - 3) + "bin", std::ios::binary);
    const std::regex point("scanpoint\\[[0-9]+\\] \\(ofs: +[0-9]+\\): LSN ([0-9]+)");
    size_t points = 0;
    for (auto it = std::sregex_iterator(scan.begin(), scan.end(), point);
         it != std::sregex_iterator(); ++it, ++points) {
      constexpr size_t kRawSector = 2352;
      constexpr size_t kUserData = 24;  // past the sync, the header and the sub-header
      std::string sector(2324, '\0');
      image.seekg(static_cast<std::streamoff>(std::stoul((*it)[1]) * kRawSector + kUserData));
      image.read(sector.data(), static_cast<std::streamsize>(sector.size()));
      const size_t group = sector.find(std::string("\0\0\1\xb8", 4));
      const size_t picture = sector.find(std::string("\0\0\1\0", 4), group);
      ASSERT_NE(group, std::string::npos) << (*it)[0];
      ASSERT_LT(picture + 5, sector.size()) << (*it)[0];
      constexpr int kIntraCoded = 1;
      EXPECT_EQ((static_cast<uint8_t>(sector[picture + 5]) >> 3) & 7, kIntraCoded) << (*it)[0];
    }
    EXPECT_EQ(points, expected_points) << scan;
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
// point at its first block all the same.
TEST_F(VideoCdBurn, TheFilesOfTheTracksPointAtThemInEitherWriteMode) {
  folder_.Write("clip.mpg", MpegFixture::Clip(20).Text());
  SimulatedDrive drive("cd-r");
  for (const uint32_t flags : {0u, VORX_BURN_DISC_AT_ONCE}) {
    drive.Insert("cd-r");
    EXPECT_EQ(BurnVideos({{"clip.mpg", VORX_VIDEO_MPEG}, {"clip.mpg", VORX_VIDEO_MPEG}}, false,
                         OpenDrive('E'), flags),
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
      EXPECT_EQ(start[1], extent[1]) << file << " with flags " << flags;
    }
    ExpectDataIn(drive.HostFile());
  }
}

// Two clips each, as ffmpeg makes them for either kind of disc, and again from a RIFF/CDXA copy;
// then a video of another format, which the engine encodes.
TEST_F(VideoCdBurn, DiscsWrittenAtOnceGiveBackTheFramesOfTheirSources) {
  std::vector<VideoCdDiscCase> cases = MakeClipDiscs(folder_);
  MakeClipToEncode(folder_.Host("e.avi"));
  cases.push_back({false, {"e.avi"}, {}, "VCD 2.0 detected"});
  SimulatedDrive drive("cd-r");
  for (const auto& c : cases) {
    drive.Insert("cd-r");
    std::vector<std::pair<std::string, int32_t>> files;
    for (const std::string& name : c.files) files.emplace_back(name, VORX_VIDEO_MPEG);
    ASSERT_EQ(BurnVideos(files, c.super_video_cd, OpenDrive('E'), VORX_BURN_DISC_AT_ONCE),
              VORX_BURN_OK)
        << log_;
    EXPECT_EQ(drive.Refused(), "");
    const std::string cue = drive.HostCueFile();
    // One point for each half second of the clips' 4 and 6 seconds.
    if (c.super_video_cd) ExpectScanPointsOnPictures(cue, 8 + 12);
    const std::string rip = folder_.Host("rip" + std::to_string(&c - cases.data()));
    ExpectClipsReadBack(cue, c, folder_, rip);
    if (c.sources.empty()) {
      EXPECT_EQ(MustRun("ffprobe -v error -show_entries stream=codec_name,width,height -of "
                        "csv=p=0 " +
                        Quote(rip + "/avseq01.mpg")),
                "mpeg1video,352,288\nmp2\n");
    }
    ExpectDataIn(drive.HostFile());
  }
}

}  // namespace
}  // namespace vorx::test
