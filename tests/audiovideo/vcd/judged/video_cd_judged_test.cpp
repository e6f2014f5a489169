// The MPEG files that an encoder makes for Video CDs and Super Video CDs, as tracks: ffmpeg makes
// them, and ffprobe counts the frames of what the tracks deliver.
#include <gtest/gtest.h>

#include "audiovideo/vcd/video_cd_item.h"
#include "tests/audiovideo/vcd/mpeg_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

constexpr uint32_t kSectorSize = CVCDFileItem::kSectorSize;
constexpr uint32_t kDataSize = 2324;

class VideoCdJudged : public ::testing::Test {
 protected:
  void Encode(const std::string& target, const std::string& size, const std::string& rate,
              const std::string& name) {
    MustRun("ffmpeg -loglevel error -f lavfi -i testsrc=size=" + size + ":rate=" + rate +
            " -f lavfi -i sine=frequency=440:sample_rate=44100 -t 6 -target " + target + " " +
            Quote(folder_.Host(name)));
  }
  int CountFrames(const std::string& name) {
    return std::stoi(
        MustRun("ffprobe -v error -count_frames -select_streams v -show_entries "
                "stream=nb_read_frames -of csv=p=0 " +
                Quote(folder_.Host(name))));
  }
  // The MPEG sectors of the track, without their margins, sub-headers and tails.
  std::string ReadMpegSectors(CVCDFileItem& item) {
    EXPECT_TRUE(item.Open());
    std::string track(size_t{item.GetSizeInBlocks()} * kSectorSize, '\0');
    uint32_t read = 0;
    EXPECT_TRUE(item.Read(track.data(), static_cast<uint32_t>(track.size()), &read));
    item.Close();
    std::string mpeg;
    for (uint32_t s = CVCDFileItem::kFrontMargin;
         s + CVCDFileItem::kRearMargin < read / kSectorSize; ++s) {
      mpeg += track.substr(size_t{s} * kSectorSize + 8, kDataSize);
    }
    return mpeg;
  }

  TempFolder folder_;
};

TEST_F(VideoCdJudged, TracksOfBothKindsAndOfACdxaCopyDeliverTheFramesOfTheirFiles) {
  Encode("pal-vcd", "352x288", "25", "vcd.mpg");
  Encode("ntsc-svcd", "480x480", "30000/1001", "svcd.mpg");
  folder_.Write("copy.dat", RiffCdxaOf(folder_.Read("vcd.mpg")));
  const struct {
    const char* name;
    const char* source;
    uint32_t width, height;
    float frame_rate;
    bool mpeg2;
  } cases[] = {
      {"vcd.mpg", "vcd.mpg", 352, 288, 25.0f, false},
      {"svcd.mpg", "svcd.mpg", 480, 480, 29.97f, true},
      {"copy.dat", "vcd.mpg", 352, 288, 25.0f, false},
  };
  for (const auto& c : cases) {
    CVCDFileItem item(folder_.Path(c.name), 0);
    ASSERT_TRUE(item.ScanSource()) << c.name;
    const MpegStreamInfo& info = item.GetStreamInfo();
    EXPECT_EQ(info.width, c.width) << c.name;
    EXPECT_EQ(info.height, c.height) << c.name;
    EXPECT_EQ(info.frame_rate, c.frame_rate) << c.name;
    EXPECT_EQ(info.mpeg2, c.mpeg2) << c.name;
    EXPECT_EQ(info.sample_rate, 44100u) << c.name;
    EXPECT_EQ(info.layer, 2u) << c.name;
    EXPECT_FALSE(info.error) << c.name;
    EXPECT_EQ(info.sector_count, folder_.Read(c.source).size() / kDataSize) << c.name;
    // Six seconds, give or take a group of pictures.
    EXPECT_NEAR(item.GetPlayingTime(), 6 * 75, 40) << c.name;
    const std::string mpeg = ReadMpegSectors(item);
    EXPECT_TRUE(mpeg == folder_.Read(c.source)) << c.name;
    folder_.Write("delivered.mpg", mpeg);
    EXPECT_EQ(CountFrames("delivered.mpg"), CountFrames(c.source)) << c.name;
  }
}

}  // namespace
}  // namespace vorx::test
