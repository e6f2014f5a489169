// VorxBurn of Video CDs: the caller's MPEG files become tracks and are checked, and the disc, which
// the engine module lays out, is refused without it.
#include "support/text/text.h"
#include "tests/audiovideo/vcd/mpeg_fixture.h"
#include "tests/endtoend/burn/burn_fixture.h"

namespace vorx::test {
namespace {

class VideoCdBurn : public BurnTest {
 protected:
  int32_t BurnVideos(const std::vector<std::pair<std::string, int32_t>>& files) {
    const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
    VorxInitImageRecorder(recorder, folder_.Path("vcd.img").c_str(), 0, VORX_MEDIA_CD);
    std::vector<std::string> names;
    for (const auto& [name, kind] : files) names.push_back(ToUtf8(folder_.Path(name)));
    std::vector<std::byte> storage(sizeof(VORX_WRITE_VIDEO_CD) +
                                   files.size() * sizeof(VORX_VIDEO_ITEM));
    auto* record =
        new (storage.data()) VORX_WRITE_VIDEO_CD{.item_count = static_cast<uint32_t>(files.size())};
    for (size_t i = 0; i < files.size(); ++i) {
      record->items[i] = {
          .pause_blocks = -1, .long_file_name = names[i].c_str(), .kind = files[i].second};
    }
    return BurnRecord(recorder, VORX_FORMAT_VIDEO_CD, record);
  }
};

TEST_F(VideoCdBurn, ChecksEachVideoAndThenRefusesTheDisc) {
  folder_.Write("clip.mpg", MpegFixture::Clip(20).Text());
  folder_.Write("short.mpg", MpegFixture::Clip(5).Text());
  folder_.Write("clip.avi", "RIFF\x10\0\0\0AVI LIST");
  const struct {
    std::vector<std::pair<std::string, int32_t>> files;
    std::vector<std::string> said;
  } cases[] = {
      {{{"clip.mpg", VORX_VIDEO_MPEG}, {"clip.mpg", VORX_VIDEO_MPEG}},
       {"does not write the tracks of Video CDs"}},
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

}  // namespace
}  // namespace vorx::test
