// The MPEG files that an encoder makes for Video CDs and Super Video CDs, as tracks: ffmpeg makes
// them, and ffprobe counts the frames of what the tracks deliver.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "audiovideo/vcd/mpeg_filter.h"
#include "audiovideo/vcd/mpeg_scanner.h"
#include "audiovideo/vcd/video_cd_item.h"
#include "foundation/files/portable_file.h"
#include "support/errors/error_list.h"
#include "tests/audiovideo/vcd/mpeg_fixture.h"
#include "tests/audiovideo/vcd/scan_expectations.h"
#include "tests/audiovideo/vcd/video_cd_clips.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

constexpr uint32_t kSectorSize = CVCDFileItem::kSectorSize;
constexpr uint32_t kDataSize = 2324;
constexpr uint32_t kGroupInCdFrames = 36;  // 12 pictures at 25 per second

class VideoCdJudged : public ::testing::Test {
 protected:
  // A plain MPEG-1 program stream whose packs are `packet_size` bytes long.
  void Mux(uint32_t packet_size, const std::string& name) {
    MustRun(
        "ffmpeg -loglevel error -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i "
        "sine=frequency=440:sample_rate=44100 -t 6 -c:v mpeg1video -b:v 1150k -g 12 -c:a mp2 "
        "-b:a 224k -f mpeg -packetsize " +
        std::to_string(packet_size) + " " + Quote(folder_.Host(name)));
  }
  // The times of the key frames, in CD frames from the first.
  std::vector<uint32_t> KeyFrameTimes(const std::string& name) {
    std::string text = MustRun(
        "ffprobe -v error -select_streams v -skip_frame nokey -show_entries "
        "frame=pts_time -of csv=p=0 " +
        Quote(folder_.Host(name)));
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream lines(text);
    std::vector<uint32_t> times;
    double first = -1;
    for (double time = 0; lines >> time;) {
      if (first < 0) first = time;
      times.push_back(static_cast<uint32_t>(std::lround((time - first) * 75)));
    }
    return times;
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
  EncodeVideoCdClip(folder_.Host("vcd.mpg"), "pal-vcd", 6, "352x288", "25");
  EncodeVideoCdClip(folder_.Host("svcd.mpg"), "ntsc-svcd", 6, "480x480", "30000/1001");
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
    EXPECT_EQ(CountVideoFrames(folder_.Host("delivered.mpg")),
              CountVideoFrames(folder_.Host(c.source)))
        << c.name;
  }
}

// Packs longer than a sector: the filter rebuilds them, one packet per sector, cut to what a
// sector holds, and the scan through it learns the stream and its groups of pictures.
TEST_F(VideoCdJudged, TheFilterRebuildsLongPacksForTheScan) {
  Mux(4096, "long.mpg");
  const MpegStreamInfo info = ScanThroughFilter(folder_.Path("long.mpg"));
  ExpectPalVideoCdStream(info);
  EXPECT_TRUE(info.error) << "packets were cut";
  // Every group of pictures that the kept part of its packet shows is a key frame of its own.
  // Its time is that of its packet, whose first pictures may be the last before the key frame.
  const std::vector<uint32_t> keys = KeyFrameTimes("long.mpg");
  ASSERT_GE(info.iframes.entries.size(), keys.size() / 2);
  const uint32_t first = info.iframes.entries[0].time;
  uint32_t last_key = 0;
  for (const IFramePosition& entry : info.iframes.entries) {
    const uint32_t time = entry.time - first;
    const auto key = std::lower_bound(keys.begin(), keys.end(), time);
    ASSERT_NE(key, keys.end()) << time;
    EXPECT_LT(*key - time, kGroupInCdFrames) << time;
    EXPECT_TRUE(*key > last_key || time == 0) << time;
    last_key = *key;
    EXPECT_LT(entry.sector, info.sector_count);
  }
  // The simple reader cannot cut such a file into sectors, and the track is refused.
  const ErrorMark mark;
  CVCDFileItem item(folder_.Path("long.mpg"), 0);
  EXPECT_FALSE(item.ScanSource());
  EXPECT_TRUE(mark.HasNewEntries());
}

// Packets that fit come through whole: the rebuilt sectors are a stream with every frame.
TEST_F(VideoCdJudged, TheFilterKeepsEveryFrameOfPacketsThatFit) {
  Mux(2048, "short.mpg");
  CPortableFile file(folder_.Path("short.mpg"), OpenMode::Read);
  MpegFilter filter(file);
  ASSERT_TRUE(filter.Prepare(nullptr));
  std::string rebuilt;
  std::array<uint8_t, kDataSize> sector{};
  uint32_t sectors = 0;
  while (filter.ReadSector(sector.data()) != SectorKind::End) {
    rebuilt.append(reinterpret_cast<const char*>(sector.data()), sector.size());
    ++sectors;
  }
  EXPECT_GT(sectors, folder_.Read("short.mpg").size() / 2048);
  folder_.Write("rebuilt.mpg", rebuilt);
  EXPECT_EQ(CountVideoFrames(folder_.Host("rebuilt.mpg")),
            CountVideoFrames(folder_.Host("short.mpg")));
  EXPECT_EQ(KeyFrameTimes("rebuilt.mpg"), KeyFrameTimes("short.mpg"));
}

}  // namespace
}  // namespace vorx::test
