// DVD-Video folders made by an authoring tool from clips, burned and judged by outside tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>

#include "tests/support/authored_dvd.h"
#include "tests/support/dvd_video_judge.h"
#include "tests/support/iso_item_tree.h"
#include "tests/support/library_fixture.h"
#include "tests/support/mini_dvd_video.h"
#include "tests/support/shell.h"

namespace vorx::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDvdVideoFlags =
    VORX_ISO_ISO9660 | VORX_ISO_JOLIET | VORX_ISO_UDF | VORX_ISO_DVD_VIDEO;
constexpr VORX_MEDIA_TYPE kMedia = VORX_MEDIA_DVD_P_R;

// Each test works on its own copy of the authored folder, so files may be spoiled or removed while
// AuthoredDvd() stays as the reference to compare with. A burn turns folder_/NAME/VIDEO_TS into an
// item tree, then a track, then an image in the same folder; what the library reports on the way
// lands in phases_ and log_ through progress_.
class DvdVideoBurn : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    MustRun("cp -r " + Quote(AuthoredDvd().Host("dvd")) + " " + At("dvd"));
  }

  // The path comes quoted for a shell command; library and std::filesystem calls take the bare
  // folder_.Host() or folder_.Path() instead.
  std::string At(std::string_view name) const { return Quote(folder_.Host(name)); }

  // Adds `value` to a field of an IFO and of its BUP alike.
  void Shift(const std::string& base, uint32_t offset, int32_t value) {
    const std::string ifo = folder_.Read("dvd/VIDEO_TS/" + base + ".IFO");
    uint32_t old = 0;
    // The field is big-endian, so bytes 00 00 01 2C give 300. Without the cast to uint8_t, a byte
    // above 0x7F could widen to a negative number and set all the higher bits.
    for (int i = 0; i < 4; ++i) old = old << 8 | static_cast<uint8_t>(ifo[offset + i]);
    // A negative value works through unsigned wrap-around: -3 becomes 0xFFFFFFFD, and 10 plus that
    // is 7.
    SetIfoField(folder_, "dvd", base, offset, old + static_cast<uint32_t>(value));
  }

  void SpoilAddresses() {
    Shift("VIDEO_TS", 0x0C, 40);       // VMG_EA
    Shift("VIDEO_TS", 0xC0, 2);        // VMGM_VOBS_SA
    // Sector 1 begins at byte 2048, and the field lies 16 bytes into it.
    Shift("VIDEO_TS", 2048 + 16, -3);  // VTS_SA of the first title; TT_SRPT is in sector 1
    Shift("VTS_01_0", 0xC4, 7);        // VTSTT_VOBS_SA
    Shift("VTS_02_0", 0x0C, 100);      // VTS_EA
    // Guards against a test that passes because nothing was changed. A failed ASSERT leaves only
    // this helper, so the calling test still runs on.
    ASSERT_NE(folder_.Read("dvd/VIDEO_TS/VIDEO_TS.IFO"),
              AuthoredDvd().Read("dvd/VIDEO_TS/VIDEO_TS.IFO"));
  }

  // Burns FOLDER/VIDEO_TS to `image` and answers the result; the phases land in phases_.
  int32_t BurnFolder(const std::string& folder, const std::string& image) {
    const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
    VorxInitImageRecorder(recorder, nullptr, 0, 0);
    EXPECT_EQ(VorxInitImageRecorder(recorder, folder_.Path(image).c_str(), 0, kMedia), 0);
    return BurnFolderWith(folder, recorder, kMedia);
  }

  int32_t BurnFolderWith(const std::string& folder, VORX_DEVICE_HANDLE recorder,
                         VORX_MEDIA_TYPE media) {
    // A deque never moves its elements when it grows at the end, so pointers into earlier texts
    // stay valid while the tree is built. It is declared first and so outlives track and tree.
    std::deque<std::u16string> texts;
    ISO_ITEM_RECORD* video_ts = MakeIsoItemTree(fs::path(folder_.Host(folder)) / "VIDEO_TS", texts);
    CVorxIsoTrack* track = VorxCreateIsoTrackEx(video_ts, u"DVD", kDvdVideoFlags);
    const VORX_WRITE_DISC disc = {.iso_track = track, .media = media};
    // Both are emptied so that they tell of this burn alone; a test that burns twice would
    // otherwise still find the first burn's phase after the second.
    phases_.clear();
    log_.clear();
    const int32_t result =
        VorxBurn(recorder, VORX_FORMAT_ISO_AUDIO, &disc, VORX_BURN_WRITE, 0, &progress_);
    // The track goes before the tree it was made from, and both only after the burn that uses them
    // has returned.
    VorxFreeIsoTrack(track);
    VorxFreeIsoItemTree(video_ts);
    return result;
  }

  bool Reported(int32_t phase) const { return std::ranges::count(phases_, phase) > 0; }

  const TempFolder folder_;
  std::vector<int32_t> phases_;
  std::string log_;

 private:
  // The callbacks capture nothing, so they convert to plain function pointers; they reach the
  // fixture through user_data, which Of() casts back. That cast holds only while user_data is a
  // DvdVideoBurn pointer.
  const VORX_PROGRESS progress_ = {
      .on_log_line = [](void* self, int32_t,
                        const VORX_WCHAR* text) { Of(self).log_ += ToUtf8(text) + "\n"; },
      .user_data = this,
      .on_phase = [](void* self, int32_t phase, void*) { Of(self).phases_.push_back(phase); }};
  static DvdVideoBurn& Of(void* self) { return *static_cast<DvdVideoBurn*>(self); }
};

TEST_F(DvdVideoBurn, SpoiledAddressesArePatchedAndTheVobsStayAsTheyWere) {
  SpoilAddresses();
  ASSERT_EQ(BurnFolder("dvd", "a.iso"), VORX_BURN_OK) << log_;
  EXPECT_TRUE(Reported(VORX_PHASE_DVD_VIDEO_FILES_PATCHED)) << log_;
  ExpectDvdVideoAddressesMatchExtents(folder_.Host("a.iso"));

  MustRun("cd " + At("") + " && 7zz x -oout a.iso > /dev/null");
  for (const auto& entry : fs::directory_iterator(folder_.Host("dvd/VIDEO_TS"))) {
    const std::string name = entry.path().filename().string();
    // IFO and BUP files are left out because the burn is expected to change their addresses.
    if (!name.ends_with(".VOB")) continue;
    MustRun("cmp " + At("out/VIDEO_TS/" + name) + " " + At("dvd/VIDEO_TS/" + name));
  }
  // The authoring tool's own addresses were right.
  MustRun("cmp " + At("out/VIDEO_TS/VTS_01_0.IFO") + " " +
          Quote(AuthoredDvd().Host("dvd/VIDEO_TS/VTS_01_0.IFO")));
  const std::string udf = MustRun("udfinfo " + At("a.iso"));
  EXPECT_EQ(udf.find("udfinfo:"), std::string::npos) << udf;
  EXPECT_NE(udf.find("udfrev=1.02"), std::string::npos) << udf;
  const std::string titles = MustRun("lsdvd " + At("a.iso") + " 2>&1");
  EXPECT_NE(titles.find("Title: 02"), std::string::npos) << titles;
  MustRun("genisoimage -quiet -dvd-video -o " + At("again.iso") + " " + At("out"));

  // The extracted folder already carries the patched addresses, so the same layout leaves nothing
  // to patch and the other phase must be reported.
  ASSERT_EQ(BurnFolder("out", "b.iso"), VORX_BURN_OK) << log_;
  EXPECT_TRUE(Reported(VORX_PHASE_DVD_VIDEO_FILES_UNCHANGED)) << log_;
  ExpectDvdVideoAddressesMatchExtents(folder_.Host("b.iso"));
}

// The judge itself, with images of another program: one that knows DVD-Video, and one that sorts
// the files by name.
TEST_F(DvdVideoBurn, TheJudgeSeesStaleAddresses) {
  MustRun("genisoimage -quiet -dvd-video -o " + At("a.iso") + " " + At("dvd"));
  ExpectDvdVideoAddressesMatchExtents(folder_.Host("a.iso"));
  MustRun("genisoimage -quiet -udf -o " + At("b.iso") + " " + At("dvd"));
  // The faults come back as a list instead of failing the test, since here they are wanted.
  const std::vector<std::string> faults = FindDvdVideoAddressFaults(folder_.Host("b.iso"));
  EXPECT_TRUE(std::ranges::any_of(faults, [](auto& fault) { return fault.starts_with("VMG_EA"); }));
}

TEST_F(DvdVideoBurn, TheExampleProgramBurnsAFolder) {
  SpoilAddresses();
  MustRun(Program("burn_folder") + " --dvd-video " + At("dvd") + " " + At("a.iso"));
  ExpectDvdVideoAddressesMatchExtents(folder_.Host("a.iso"));
}

TEST_F(DvdVideoBurn, ABrokenSetFailsTheBurn) {
  // Only the backup of the second title set goes; its IFO stays, so the failure must come from the
  // missing BUP alone.
  fs::remove(folder_.Host("dvd/VIDEO_TS/VTS_02_0.BUP"));
  EXPECT_EQ(BurnFolder("dvd", "a.iso"), VORX_BURN_FAILED);
  EXPECT_NE(log_.find("VTS_02_0.BUP is missing."), std::string::npos) << log_;
}

}  // namespace
}  // namespace vorx::test
