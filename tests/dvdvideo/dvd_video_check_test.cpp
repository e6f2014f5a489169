#include <gtest/gtest.h>

#include <functional>

#include "dvdvideo/check/dvd_video_compilation.h"
#include "dvdvideo/patch/patched_item.h"
#include "tests/dvdvideo/dvd_video_fixture.h"

namespace vorx::test {
namespace {

constexpr uint32_t kTitleSearchVtsSa = 2048 + 8 + 8;  // of the first title

class DvdVideoCheck : public DvdVideoTest {
 protected:
  bool Check() {
    const ErrorMark mark;
    const bool ok = CDVDVideoCompilation(compilation_).Check(&progress_);
    entries_ = DvdEntries(mark);
    return ok;
  }
  BurnPhase LastPhase() const {
    return progress_.phases.empty() ? BurnPhase::None : progress_.phases.back();
  }

  PhaseRecorder progress_;
  std::vector<std::pair<int32_t, std::string>> entries_;
};

TEST_F(DvdVideoCheck, SpoiledAddressesAreCorrectedInPatchedCopiesOfIfoAndBup) {
  MiniDvdVideo{}.Write(folder_, "good");
  MiniDvdVideo{}.Write(folder_, "dvd");
  SetIfoField(folder_, "dvd", "VIDEO_TS", 0xC0, 7);                // VMGM_VOBS_SA
  SetIfoField(folder_, "dvd", "VIDEO_TS", 0x0C, 1);                // VMG_EA
  SetIfoField(folder_, "dvd", "VIDEO_TS", kTitleSearchVtsSa, 40);  // VTS_SA
  SetIfoField(folder_, "dvd", "VTS_01_0", 0xC4, 9);                // VTSTT_VOBS_SA
  AddFolder("dvd/VIDEO_TS");
  CBaseIsoItemInfo* vob = FindInVideoTs(u"VTS_01_1.VOB");

  ASSERT_TRUE(Check()) << Errors();
  EXPECT_EQ(LastPhase(), BurnPhase::DvdVideoFilesPatched);
  EXPECT_EQ(progress_.phases.front(), BurnPhase::DvdVideoReallocationStarted);
  for (const char16_t* base : {u"VIDEO_TS", u"VTS_01_0"}) {
    for (const char16_t* extension : {u".IFO", u".BUP"}) {
      const std::u16string name = std::u16string(base) + extension;
      SCOPED_TRACE(ToUtf8(name));
      CBaseIsoItemInfo* item = FindInVideoTs(name);
      ASSERT_TRUE(dynamic_cast<CPatchedIsoListEntry*>(item));
      EXPECT_EQ(item->GetName(), name);
      EXPECT_TRUE(item->GetPlainContentPath().empty());
      EXPECT_EQ(ReadAll(*item), folder_.Read("good/VIDEO_TS/" + ToUtf8(name)));
    }
  }
  EXPECT_EQ(FindInVideoTs(u"VTS_01_1.VOB"), vob);
}

TEST_F(DvdVideoCheck, RightAddressesReplaceNoFile) {
  MiniDvdVideo{.menu_sectors = 0, .title_sets = {{}, {.menu_sectors = 2}}}.Write(folder_);
  AddFolder("dvd/VIDEO_TS");
  CBaseIsoItemInfo* ifo = FindInVideoTs(u"VIDEO_TS.IFO");
  ASSERT_TRUE(Check()) << Errors();
  EXPECT_EQ(LastPhase(), BurnPhase::DvdVideoFilesUnchanged);
  EXPECT_EQ(FindInVideoTs(u"VIDEO_TS.IFO"), ifo);
  EXPECT_TRUE(entries_.empty());
}

TEST_F(DvdVideoCheck, ASecondCheckComparesTheSourcesOfPatchedFiles) {
  MiniDvdVideo{}.Write(folder_);
  SetIfoField(folder_, "dvd", "VTS_01_0", 0x0C, 3);
  AddFolder("dvd/VIDEO_TS");
  ASSERT_TRUE(Check()) << Errors();
  ASSERT_TRUE(Check()) << Errors();
  EXPECT_EQ(LastPhase(), BurnPhase::DvdVideoFilesPatched);
}

TEST_F(DvdVideoCheck, ANestedVideoTsIsNotTakenForTheRealOne) {
  MiniDvdVideo{}.Write(folder_, "deep");
  AddFolder("deep");
  EXPECT_FALSE(Check());
  ASSERT_EQ(entries_.size(), 1u);
  EXPECT_EQ(entries_[0].first, 4);
  EXPECT_EQ(LastPhase(), BurnPhase::DvdVideoReallocationFailed);
}

struct BrokenSet {
  const char* what;
  std::function<void(const TempFolder&)> spoil;
  int32_t code;
  std::vector<std::string> names;
  BurnPhase phase;
};

void Remove(const TempFolder& folder, const std::string& name) {
  std::filesystem::remove(folder.Host("dvd/VIDEO_TS/" + name));
}

void Resize(const TempFolder& folder, const std::string& name, uint64_t size) {
  std::filesystem::resize_file(folder.Host("dvd/VIDEO_TS/" + name), size);
}

const MiniDvdVideo kThreeTitleVobs{
    .title_sets = {{.menu_sectors = 2, .title_vob_sectors = {3, 2, 2}}}};

TEST_F(DvdVideoCheck, BrokenSetsNameTheirFaults) {
  const std::vector<BrokenSet> cases = {
      {"a gap between VOBs",
       [](auto& f) { Remove(f, "VTS_01_2.VOB"); },
       -21,
       {"VTS_01_2.VOB"},
       BurnPhase::DvdVideoFileSetInvalid},
      {"a BUP that differs",
       [](auto& f) { SetFileField(f, "dvd/VIDEO_TS/VTS_01_0.BUP", 0x100, 1); },
       5,
       {"VTS_01_0.IFO and VTS_01_0.BUP"},
       BurnPhase::DvdVideoFileSetInvalid},
      {"a missing BUP",
       [](auto& f) { Remove(f, "VIDEO_TS.BUP"); },
       -21,
       {"VIDEO_TS.BUP"},
       BurnPhase::DvdVideoFileSetInvalid},
      {"VOBs without their IFO",
       [](auto& f) { f.Write("dvd/VIDEO_TS/VTS_02_1.VOB", std::string(2048, 'v')); },
       -21,
       {"VTS_02_0.IFO"},
       BurnPhase::DvdVideoFileSetInvalid},
      {"an odd size",
       [](auto& f) { Resize(f, "VTS_01_1.VOB", 3 * 2048 + 1); },
       -19,
       {"VTS_01_1.VOB"},
       BurnPhase::DvdVideoReallocationFailed},
      {"a short VOB",
       [](auto& f) { Resize(f, "VTS_01_3.VOB", 2048); },
       -124,
       {"VTS_01_0.IFO"},
       BurnPhase::DvdVideoReallocationFailed},
      {"a short menu",
       [](auto& f) { Resize(f, "VIDEO_TS.VOB", 2048); },
       -24,
       {"VIDEO_TS.VOB"},
       BurnPhase::DvdVideoReallocationFailed},
      {"a wrong identifier",
       [](auto& f) { SetIfoField(f, "dvd", "VTS_01_0", 8, 0x2D564D47); },
       -20,
       {"VTS_01_0.IFO"},
       BurnPhase::DvdVideoReallocationFailed},
      {"a menu that the IFO does not address",
       [](auto& f) { SetIfoField(f, "dvd", "VTS_01_0", 0xC0, 0); },
       -22,
       {"VTS_01_0.VOB"},
       BurnPhase::DvdVideoReallocationFailed},
      {"a title of a title set beyond the count",
       [](auto& f) { SetIfoField(f, "dvd", "VIDEO_TS", 2048 + 8 + 4, 0x00000501); },
       -5,
       {"Invalid VTSN in VMGI::TT_SRPT"},
       BurnPhase::DvdVideoReallocationFailed},
      {"a cell table beyond the file",
       [](auto& f) { SetIfoField(f, "dvd", "VTS_01_0", 2 * 2048 + 4, 0xFFFFFFF0); },
       -17,
       {"VTS_01_0.IFO"},
       BurnPhase::DvdVideoReallocationFailed},
  };
  for (const BrokenSet& broken : cases) {
    SCOPED_TRACE(broken.what);
    const TempFolder folder;
    compilation_.GetFirstTree()->Clear();
    kThreeTitleVobs.Write(folder);
    broken.spoil(folder);
    AddFolder(folder, "dvd/VIDEO_TS");
    progress_.phases.clear();

    EXPECT_FALSE(Check());
    EXPECT_EQ(LastPhase(), broken.phase);
    ASSERT_EQ(entries_.size(), 1u);
    EXPECT_EQ(entries_[0].first, broken.code);
    for (const std::string& name : broken.names) {
      EXPECT_NE(entries_[0].second.find(name), std::string::npos) << entries_[0].second;
    }
    CBaseIsoItemInfo* ifo = FindInVideoTs(u"VIDEO_TS.IFO");
    EXPECT_FALSE(ifo && dynamic_cast<CPatchedIsoListEntry*>(ifo));
  }
}

}  // namespace
}  // namespace vorx::test
