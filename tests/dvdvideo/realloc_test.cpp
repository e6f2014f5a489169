// The reallocation engine through its interfaces, and its log.
#include <gtest/gtest.h>
#include <sstream>

#include "dvdvideo/check/dvd_video_compilation.h"
#include "dvdvideo/files/video_ts_names.h"
#include "dvdvideo/patch/patch_description.h"
#include "dvdvideo/realloc/realloc_log.h"
#include "formats/dvd/ifo_tables.h"
#include "tests/dvdvideo/dvd_video_fixture.h"
#include "tests/support/environment.h"

namespace vorx::test {
namespace {

using namespace dvd_patch;

class Reallocation : public DvdVideoTest {
 protected:
  void TearDown() override {
    SetEnvironmentText("DVDREALLOC_LOG", "");
    DvdVideoTest::TearDown();
  }

  // Runs the engine over the compilation's VIDEO_TS with a log, and answers the log.
  std::string RunLogged(int32_t expected_code = kOk) {
    SetEnvironmentText("DVDREALLOC_LOG", folder_.Host("realloc.log"));
    CBaseIsoItemInfo* video_ts =
        CIsoItemsTree::FindChild(u"VIDEO_TS", NameKind::Own, compilation_.GetRootItem());
    const VideoTsFolder folder(*video_ts);
    CDVDPatchService service;
    CDVDPatchDescription description(folder, service);
    EXPECT_EQ(DVDRealloc(description, service), expected_code);
    patched_files_ = service.patched_files();
    return folder_.Read("realloc.log");
  }

  static size_t Count(const std::string& text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      ++count;
    }
    return count;
  }

  uint32_t patched_files_ = 0;
};

TEST_F(Reallocation, ListsEachChangeForTheIfoAndThenTheBup) {
  MiniDvdVideo{.title_sets = {{}, {}}}.Write(folder_);
  SetIfoField(folder_, "dvd", "VIDEO_TS", 2048 + 8 + 8, 0);  // both titles' VTS_SA
  SetIfoField(folder_, "dvd", "VIDEO_TS", 2048 + 8 + 12 + 8, 0);
  AddFolder("dvd/VIDEO_TS");
  const std::string log = RunLogged();
  EXPECT_EQ(patched_files_, 2u);
  EXPECT_EQ(Count(log,
                  "patch: VIDEO_TS.IFO at RBP 2064 (TT_SRPT::TT_SRP#1::VTS_SA {VTSN=1, "
                  "VTS_TTN=1}), old: {invalid} => new: 8\n"),
            1u);
  const size_t ifo = log.find("patch: VIDEO_TS.IFO at RBP 2076");
  const size_t bup = log.find("patch: VIDEO_TS.BUP at RBP 2076");
  EXPECT_LT(ifo, bup);
  EXPECT_NE(bup, std::string::npos);
  EXPECT_EQ(Count(log, "patch: "), 4u);
  EXPECT_NE(log.find("result:\n  succeeded.\n"), std::string::npos);
  EXPECT_EQ(Count(log, "file allocation scheme ("), 2u);
}

TEST_F(Reallocation, ASetInPlaceIsLoggedWithoutChanges) {
  MiniDvdVideo{.menu_sectors = 0}.Write(folder_);
  AddFolder("dvd/VIDEO_TS");
  const std::string log = RunLogged();
  EXPECT_EQ(patched_files_, 0u);
  EXPECT_NE(log.find("modifications:\n" + std::string(80, '*') + "\nnone\n"), std::string::npos);
  // Without VIDEO_TS.VOB the BUP's place is not shown.
  const size_t bup = log.find("\nVIDEO_TS.BUP ");
  ASSERT_NE(bup, std::string::npos) << log;
  std::istringstream line(log.substr(bup + 1, log.find('\n', bup + 1) - bup - 1));
  std::string name, bytes, sectors, place, rest;
  line >> name >> bytes >> sectors >> place >> rest;
  std::erase(bytes, '.');  // the log groups thousands
  EXPECT_EQ(bytes, "6144") << log;
  EXPECT_EQ(sectors, "3");
  EXPECT_EQ(place, "{unknown}");
  EXPECT_EQ(rest, "");
  EXPECT_NE(log.find("VMGM_VOBS_SA              0\n"), std::string::npos);
  EXPECT_TRUE(log.starts_with("BEGIN DVDRealloc\n\nVersion: 1.19\nFlags: 0x1\n"));
  EXPECT_TRUE(log.ends_with("\nEND DVDRealloc\n"));
}

TEST_F(Reallocation, AFailureInATitleSetIsLoggedWithItsDomain) {
  MiniDvdVideo{}.Write(folder_);
  std::filesystem::resize_file(folder_.Host("dvd/VIDEO_TS/VTS_01_2.VOB"), 2048);
  AddFolder("dvd/VIDEO_TS");
  const std::string log = RunLogged(kSizeMismatch);
  EXPECT_NE(log.find("  error code: -24\n  domain: VTS#1\n  VTSTT_VOBS_file: 255\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("file allocation scheme"), std::string::npos);
  EXPECT_EQ(patched_files_, 0u);
}

// The provider's identifier, of at most eight characters.
void SetProvider(const TempFolder& folder, std::string provider) {
  provider.resize(8, '\0');
  for (size_t i = 0; i < provider.size(); i += 4) {
    uint32_t word = 0;
    for (size_t j = 0; j < 4; ++j) word = word << 8 | static_cast<uint8_t>(provider[i + j]);
    SetIfoField(folder, "dvd", "VIDEO_TS", static_cast<uint32_t>(0x40 + i), word);
  }
}

TEST_F(Reallocation, OnlyVideoRecordingsMayHoldMoreThanTheirCells) {
  for (const auto& [provider, code] : {std::pair{"AUTHOR", kSizeMismatch}, {"DVD-VR01", kOk}}) {
    SCOPED_TRACE(provider);
    const TempFolder folder;
    MiniDvdVideo{}.Write(folder);
    std::filesystem::resize_file(folder.Host("dvd/VIDEO_TS/VTS_01_2.VOB"), 3 * 2048);
    SetProvider(folder, provider);
    compilation_.GetFirstTree()->Clear();
    AddFolder(folder, "dvd/VIDEO_TS");
    RunLogged(code);
  }
}

TEST_F(Reallocation, TitleVobsMustCoverTheTitleCells) {
  MiniDvdVideo{.title_sets = {{.title_vob_sectors = {2}}}}.Write(folder_);
  // Cells of two VOB files' size need VTS_01_2.VOB.
  SetIfoField(folder_, "dvd", "VTS_01_0", 2 * 2048 + 8 + 8, dvd::kMaxVobSectors + 1);
  AddFolder("dvd/VIDEO_TS");
  RunLogged(kMissingFile);
  const Result result = DVDReallocGetResult();
  EXPECT_EQ(result.file_name, u"VTS_01_2.VOB");
  EXPECT_EQ(result.vob, 2);
}

// Fields that address sectors or count entries, set to values that lie: every run must end with a
// code or with success, and never read or write outside a file.
TEST_F(Reallocation, LyingFieldsFailCleanly) {
  const std::pair<const char*, uint32_t> fields[] = {
      {"VIDEO_TS", 0xC4},         {"VIDEO_TS", 0xD8},          {"VIDEO_TS", 0x3C},
      {"VIDEO_TS", 2048},         {"VIDEO_TS", 2048 + 8 + 4},  {"VIDEO_TS", 0xC0},
      {"VTS_01_0", 0xD8},         {"VTS_01_0", 0xE0},          {"VTS_01_0", 2048 + 4},
      {"VTS_01_0", 2 * 2048 + 4}, {"VTS_01_0", 2 * 2048 + 16}, {"VTS_01_0", 0xC0}};
  const uint32_t values[] = {0, 1, 2, 3, 0x7FFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};
  for (const auto& [base, offset] : fields) {
    for (const uint32_t value : values) {
      SCOPED_TRACE(std::string(base) + " " + std::to_string(offset) + " " + std::to_string(value));
      const TempFolder folder;
      MiniDvdVideo{}.Write(folder);
      SetIfoField(folder, "dvd", base, offset, value);
      compilation_.GetFirstTree()->Clear();
      AddFolder(folder, "dvd/VIDEO_TS");
      CBaseIsoItemInfo* video_ts =
          CIsoItemsTree::FindChild(u"VIDEO_TS", NameKind::Own, compilation_.GetRootItem());
      const VideoTsFolder view(*video_ts);
      CDVDPatchService service;
      CDVDPatchDescription description(view, service);
      EXPECT_LE(DVDRealloc(description, service), 0);
    }
  }
}

TEST(ReallocLog, FormatsNumbersAndSizes) {
  EXPECT_EQ(FormatReallocNumber(1234567), "1.234.567");
  EXPECT_EQ(FormatReallocNumber(123), "123");
  EXPECT_EQ(FormatReallocAddress(0xFFFFFFFF), "{unknown}");
  EXPECT_EQ(FormatReallocSize(1000), "1000 Byte");
  EXPECT_EQ(FormatReallocSize(1536), "1.50 KB");
  EXPECT_EQ(FormatReallocSize(1572864), "1.50 MB");
  EXPECT_EQ(FormatReallocSize(15728640), "15.0 MB");
  EXPECT_EQ(FormatReallocSize(uint64_t{150} << 30), "150 GB");
}

TEST(VideoTsNames, ClassifyVobsByName) {
  EXPECT_EQ(ClassifyVideoTsVob(u"vts_01_0.vob"), VobClass::TitleSetMenu);
  EXPECT_EQ(ClassifyVideoTsVob(u"VTS_01_3.VOB"), VobClass::Title);
  EXPECT_EQ(ClassifyVideoTsVob(u"VIDEO_TS.VOB"), VobClass::VideoManagerMenu);
  EXPECT_EQ(ClassifyVideoTsVob(u"VTS_01_0.IFO"), VobClass::Other);
  EXPECT_EQ(ClassifyVideoTsVob(u"MOVIE.VOB"), VobClass::Other);
  EXPECT_EQ(TitleSetVobName(7, 3), u"VTS_07_3.VOB");
}

}  // namespace
}  // namespace vorx::test
