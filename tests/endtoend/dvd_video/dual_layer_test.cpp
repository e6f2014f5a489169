// DVD-Video folders burned to discs of two layers, whose break falls inside the title VOBs.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/support/dvd_video_judge.h"
#include "tests/support/iso_item_tree.h"
#include "tests/support/library_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSector = 2048;
constexpr uint32_t kDvdVideoFlags =
    VORX_ISO_ISO9660 | VORX_ISO_JOLIET | VORX_ISO_UDF | VORX_ISO_DVD_VIDEO;

uint32_t Be32(const std::string& bytes, uint64_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}
uint32_t Be16(const std::string& bytes, uint64_t at) {
  return static_cast<uint8_t>(bytes.at(at)) << 8 | static_cast<uint8_t>(bytes.at(at + 1));
}

std::string ReadExtent(const std::string& image, uint64_t sector, uint64_t bytes) {
  std::ifstream in(image, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(sector * kSector));
  std::string data(bytes, '\0');
  in.read(data.data(), static_cast<std::streamsize>(bytes));
  return in ? data : std::string();
}

// The navigation pack's fields (the DVD-Video book's PCI and DSI), read by this test alone.
bool IsNavPack(const std::string& vobs, uint64_t sector) {
  const uint64_t at = sector * kSector;
  return static_cast<uint8_t>(vobs[at + 41]) == 0xBF && vobs[at + 44] == 0 &&
         static_cast<uint8_t>(vobs[at + 1027]) == 0xBF && vobs[at + 1030] == 1;
}

struct Cell {
  uint32_t vob_id, cell_id, first, last;
};

std::vector<Cell> TitleCells(const std::string& ifo) {
  const uint64_t table = uint64_t{Be32(ifo, 0xE0)} * kSector;
  std::vector<Cell> cells;
  for (uint64_t at = table + 8; at < table + Be32(ifo, table + 4); at += 12) {
    cells.push_back(
        {Be16(ifo, at), static_cast<uint8_t>(ifo[at + 2]), Be32(ifo, at + 4), Be32(ifo, at + 8)});
  }
  return cells;
}

struct TitleSummary {
  std::string length;
  int cells = 0;
};

TitleSummary SummarizeTitle(const std::string& path) {
  const std::string text = MustRun("lsdvd -c " + Quote(path) + " 2>/dev/null");
  std::smatch match;
  EXPECT_TRUE(
      std::regex_search(text, match, std::regex(R"(Title: 01, Length: (\S+).*Cells: (\d+))")))
      << text;
  return {match[1], match.size() > 2 ? std::stoi(match[2]) : 0};
}

class DualLayerBurn : public LibraryTest {
 protected:
  // One title of ten seconds, with a cell for each chapter.
  void Author(const std::string& chapters) {
    const std::string at = Quote(folder_.Host(""));
    MustRun("cd " + at +
            " && ffmpeg -loglevel error -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i "
            "sine=frequency=440:sample_rate=48000 -t 10 -target pal-dvd -y a.mpg");
    const std::string marks = R"( chapters=")" + chapters + R"(")";
    folder_.Write("dvd.xml",
                  R"(<dvdauthor dest="dvd"><vmgm/><titleset><titles><pgc><vob file="a.mpg")" +
                      marks + R"(/></pgc></titles></titleset></dvdauthor>)");
    MustRun("cd " + at + " && VIDEO_FORMAT=PAL dvdauthor -x dvd.xml > /dev/null 2>&1");
  }

  // Cuts the title VOB in two at `sector`, so that its cells go on in the second file.
  void SplitTitleVob(uint64_t sector) {
    const std::string vob = folder_.Host("dvd/VIDEO_TS/VTS_01_1.VOB");
    MustRun("cd " + Quote(folder_.Host("dvd/VIDEO_TS")) +
            " && dd if=VTS_01_1.VOB of=VTS_01_2.VOB bs=2048 skip=" + std::to_string(sector) +
            " status=none && truncate -s " + std::to_string(sector * kSector) + " VTS_01_1.VOB");
  }

  int32_t Burn(VORX_DEVICE_HANDLE recorder, VORX_MEDIA_TYPE media) {
    std::deque<std::u16string> texts;
    ISO_ITEM_RECORD* video_ts = MakeIsoItemTree(fs::path(folder_.Host("dvd")) / "VIDEO_TS", texts);
    CVorxIsoTrack* track = VorxCreateIsoTrackEx(video_ts, u"DVD", kDvdVideoFlags);
    const VORX_WRITE_DISC disc = {.iso_track = track, .media = media};
    const int32_t result =
        VorxBurn(recorder, VORX_FORMAT_ISO_AUDIO, &disc, VORX_BURN_WRITE, 0, &progress_);
    VorxFreeIsoTrack(track);
    VorxFreeIsoItemTree(video_ts);
    return result;
  }

  // The blocks of the disc without a layer break.
  uint64_t SingleLayerBlocks() {
    const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
    VorxInitImageRecorder(recorder, nullptr, 0, 0);
    EXPECT_EQ(
        VorxInitImageRecorder(recorder, folder_.Path("plain.iso").c_str(), 0, VORX_MEDIA_DVD_P_R),
        0);
    EXPECT_EQ(Burn(recorder, VORX_MEDIA_DVD_P_R), VORX_BURN_OK) << log_;
    return fs::file_size(folder_.Host("plain.iso")) / kSector;
  }

  // Burns to a DVD+R DL whose layer 0 ends a little behind the middle of the data, and judges
  // the disc; answers the break's sector in the title VOBs.
  void BurnAcrossLayers(int more_cells) {
    SimulatedDrive drive("empty");  // before the engine looks for drives
    const uint64_t blocks = SingleLayerBlocks();
    const uint64_t layer0 = (blocks / 2 + 120) / 16 * 16;
    drive.Insert("dvd+r-dl:" + std::to_string(2 * layer0));
    ASSERT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_DVD_ANY), VORX_BURN_OK) << log_ << Errors();
    EXPECT_EQ(drive.Refused(), "");
    const DriveState state = drive.State();
    ASSERT_TRUE(state.disc.layer_break_set);
    const uint32_t break_block = state.disc.layer0_capacity;
    EXPECT_EQ(break_block % 16, 0u);

    const std::string image = drive.HostFile();
    ExpectDvdVideoAddressesMatchExtents(image);
    const auto files = ListVideoTsExtents(image);
    std::string vobs;
    for (const char* name : {"VTS_01_1.VOB", "VTS_01_2.VOB"}) {
      if (files.contains(name))
        vobs += ReadExtent(image, files.at(name).sector, files.at(name).bytes);
    }
    const uint64_t vobs_start = files.at("VTS_01_1.VOB").sector;
    ASSERT_GT(break_block, vobs_start);
    const uint64_t at_break = break_block - vobs_start;
    ASSERT_LT(at_break * kSector, vobs.size());
    EXPECT_TRUE(IsNavPack(vobs, at_break)) << at_break;
    ExpectPacksAgree(
        vobs, ReadExtent(image, files.at("VTS_01_0.IFO").sector, files.at("VTS_01_0.IFO").bytes),
        static_cast<uint32_t>(at_break));

    const TitleSummary before = SummarizeTitle(folder_.Host("dvd"));
    const TitleSummary after = SummarizeTitle(image);
    EXPECT_EQ(after.length, before.length);
    EXPECT_EQ(after.cells, before.cells + more_cells);
  }

  // Each pack's own address, VOB id and cell id agree with the cell table, and none of its search
  // pointers leads across the break.
  static void ExpectPacksAgree(const std::string& vobs, const std::string& ifo, uint32_t at_break) {
    constexpr uint32_t kNone = 0x3FFFFFFF;
    const std::vector<Cell> cells = TitleCells(ifo);
    int packs = 0;
    for (uint32_t sector = 0; sector < vobs.size() / kSector; ++sector) {
      if (!IsNavPack(vobs, sector)) continue;
      ++packs;
      const uint64_t at = uint64_t{sector} * kSector;
      EXPECT_EQ(Be32(vobs, at + 1035), sector);
      const auto cell = std::ranges::find_if(
          cells, [&](const Cell& c) { return c.first <= sector && sector <= c.last; });
      ASSERT_NE(cell, cells.end()) << sector;
      EXPECT_EQ(Be16(vobs, at + 1055), cell->vob_id) << sector;
      EXPECT_EQ(static_cast<uint8_t>(vobs[at + 1058]), cell->cell_id) << sector;
      // Before the break the pointers forward, from the next VOBU with video to the next VOBU;
      // behind it those backward, from the previous VOBU to the previous one with video.
      const bool before = sector < at_break;
      const uint32_t first = before ? 1265 : 1349;
      for (uint32_t field = first; field <= first + 80; field += 4) {
        const uint32_t distance = Be32(vobs, at + field) & kNone;
        if (distance == kNone) continue;
        if (before) {
          EXPECT_LT(sector + distance, at_break) << sector << " " << field;
        } else {
          EXPECT_GE(sector - distance, at_break) << sector << " " << field;
        }
      }
    }
    EXPECT_GT(packs, 10);
  }

  const TempFolder folder_;
  std::string log_;

 private:
  const VORX_PROGRESS progress_ = {
      .on_log_line = [](void* self, int32_t,
                        const VORX_WCHAR* text) { Of(self).log_ += ToUtf8(text) + "\n"; },
      .user_data = this};
  static DualLayerBurn& Of(void* self) { return *static_cast<DualLayerBurn*>(self); }
};

TEST_F(DualLayerBurn, OnACellStart) {
  Author("0,1,2,3,4,5,6,7,8,9");
  BurnAcrossLayers(/*more_cells=*/0);
}

// The second VOB file holds the end of the split cell and the whole of the next one.
TEST_F(DualLayerBurn, InsideACellThatSpansTwoVobFiles) {
  Author("0,4,8");
  SplitTitleVob(fs::file_size(folder_.Host("dvd/VIDEO_TS/VTS_01_1.VOB")) / kSector * 3 / 4);
  BurnAcrossLayers(/*more_cells=*/1);
}

}  // namespace
}  // namespace vorx::test
