// A data compilation's own verification, file by file.
#include "compilation/data/api_iso_compilation.h"
#include "contracts/progress.h"
#include "core/devices/device_handle.h"
#include "tests/endtoend/sessions/session_fixture.h"
#include "tests/endtoend/tracks/own_track.h"

namespace vorx::test {
namespace {

// Keeps the last values reported. What SetProgress returns is the request to stop, so a test sets
// aborts before the check.
struct WatchedProgress : CProgress {
  bool SetProgress(uint32_t now_done, uint32_t now_total) override {
    done = now_done;
    total = now_total;
    return aborts;
  }
  // Each phase replaces the one before, so after a run this tells how it ended.
  void SetPhase(BurnPhase now) override { phase = now; }

  uint32_t done = 0;
  uint32_t total = 0;
  bool aborts = false;
  std::optional<BurnPhase> phase;
};

// Prepare, or an emplace in the test itself, has to come before Check and Counts, which use
// compilation_ without asking whether it is set.
class VerificationTest : public SessionTest {
 protected:
  // Burns the records, and makes the same compilation again.
  void Prepare(ISO_ITEM_RECORD* items, uint32_t flags, CAPISessionVolumeInfo* session = nullptr) {
    // A burn that continues a session must land on the disc that holds it, so only a first burn
    // gets a new one.
    if (session == nullptr) drive_.Insert("dvd+r:20000");
    const Track track(VorxCreateIsoTrackEx(items, u"Disc", flags));
    // The 0 replaces the default VORX_BURN_VERIFY and leaves the comparison to Check.
    ASSERT_EQ(Burn(track.get(), session, 0), VORX_BURN_OK) << Log();
    ASSERT_EQ(WaitForDeviceReady(FromHandle(device_)), DriveError::Ok);
    ASSERT_TRUE(compilation_.emplace().InitFromIsoTrack(*track, session));
  }

  bool Check(std::initializer_list<VORX_DEVICE_HANDLE> devices) {
    std::vector<CDRDriver*> drivers;
    for (VORX_DEVICE_HANDLE device : devices) drivers.push_back(FromHandle(device)->GetDriver());
    // Errors of the burn or of an earlier check would otherwise mix with those that the test reads
    // afterwards.
    VorxClearErrors();
    return compilation_->CheckRecorderDiscs(drivers, &progress_);
  }

  // Checked, equal, different, skipped, unreadable.
  std::vector<uint32_t> Counts() const {
    const VerifyCounts& c = compilation_->GetVerifyCounts();
    return {c.checked, c.equal, c.different, c.skipped, c.unreadable};
  }

  void TearDown() override {
    // The member would otherwise live on until after the base class has torn down.
    compilation_.reset();
    SessionTest::TearDown();
  }

  std::optional<CAPIIsoCompilation> compilation_;
  WatchedProgress progress_;
};

TEST_F(VerificationTest, FindsEveryFileUnderTheNameThatItsFileSystemGaveIt) {
  FileMap tree = SampleTree(150);
  tree["semi;colon"] = tree["twin.txt"] = "1";
  tree["two.dots.txt"] = tree[".hidden"] = tree["a.folder/twin.txt"] = "2";
#ifndef _WIN32
  // Windows cannot hold these as source files: TWIN.TXT would meet twin.txt there, and the others
  // have characters or endings that its names may not have.
  tree["TWIN.TXT"] = tree["back\\slash"] = tree["dot."] = tree["blank "] = tree["what?"] = "3";
#endif
  ISO_ITEM_RECORD* const items = MakeRecords(tree);
  const uint32_t iso = VORX_ISO_ISO9660;
  for (const uint32_t flags :
       {kIso, kUdf, kBridge, iso, iso | VORX_ISO_ROCK_RIDGE, iso | VORX_ISO_UDF}) {
    ASSERT_NO_FATAL_FAILURE(Prepare(items, flags));
    EXPECT_TRUE(Check({options_.device, device_})) << "flags " << flags << ": " << Errors();
    // Without a lower bound, a run that checked nothing would pass the next line with 0 equal to
    // 0.
    EXPECT_GT(Counts()[0], 70u);
    EXPECT_EQ(Counts()[1], Counts()[0]);
    EXPECT_TRUE(progress_.done > 0 && progress_.done == progress_.total);
  }
}

TEST_F(VerificationTest, ComparesAFileThatACallbackSupplies) {
  drive_.Insert("dvd+r:20000");
  // The track keeps the pointer to the path and not a copy, so the string has to outlive it. 5 is
  // the length of "bytes".
  const Track track(MakeOwnTrack(OWN_LAYOUT_CURRENT, Keep(temp_.Write("file", "bytes")), 5));
  ASSERT_EQ(Burn(track.get(), nullptr, 0), VORX_BURN_OK) << Log();
  ASSERT_EQ(WaitForDeviceReady(FromHandle(device_)), DriveError::Ok);
  ASSERT_TRUE(compilation_.emplace().InitFromIsoTrack(*track, nullptr));
  EXPECT_TRUE(Check({device_})) << Errors();
  // The two files are Disk.txt, read from its path, and Fed.txt, whose bytes come from Transfer.
  EXPECT_EQ(Counts(), std::vector<uint32_t>({2, 2, 0, 0, 0}));
}

TEST_F(VerificationTest, ReportsEveryFindingInOneRun) {
  const FileMap tree = {{"good", "1"},
                        {"vanished", "2"},
                        {"grown", "3"},
                        {"in/flipped", RandomBytes(70000, 1)},
                        {"scratched", RandomBytes(70000, 2)}};
  ASSERT_NO_FATAL_FAILURE(Prepare(MakeRecords(tree), kIso));
  const std::string disc = drive_.ReadBlocks(0, 300);
  // 70000 bytes take 35 blocks of 2048, so block 34 of the file is its last and holds only 368 of
  // its bytes. The failing read below is in the middle, at block 17.
  drive_.FlipByte(disc.find(tree.at("in/flipped")) / 2048 + 34);
  drive_.FailReads(disc.find(tree.at("scratched")) / 2048 + 17);
  // The sources change only after the burn, so the disc still holds both files as they were. The
  // echo adds one byte to grown.
  Run("rm in/vanished && echo >>in/grown");

  EXPECT_FALSE(Check({device_}));
  // Of five checked, good is equal, grown and flipped differ, and vanished and scratched cannot be
  // read, one at its source and the other on the disc.
  EXPECT_EQ(Counts(), std::vector<uint32_t>({5, 1, 2, 0, 2}));
  EXPECT_TRUE(Mentions(Errors(), {"vanished", "grown", "in\\flipped", "scratched"}));

  drive_.Insert("dvd+r");
  EXPECT_FALSE(Check({device_}));
  EXPECT_TRUE(Mentions(Errors(), {"(H:"}));
}

// With long names compared, a folder without one is passed over with what it holds, and a file
// without one ends the check.
TEST_F(VerificationTest, AnItemWithoutALongName) {
  ASSERT_NO_FATAL_FAILURE(Prepare(MakeRecords({{"a", "1"}, {"in/b", "2"}, {"z", "3"}}), kIso));
  // Looks only at the direct children of the root. The names must exist there, since unname uses
  // the result at once.
  const auto child = [&](std::u16string_view name) {
    for (CBaseIsoItemInfo* item = compilation_->GetRootItem()->GetFirstChildItem(); item;
         item = item->GetNextSibling()) {
      if (item->GetName() == name) return item;
    }
    return static_cast<CBaseIsoItemInfo*>(nullptr);
  };
  const auto unname = [&](std::u16string_view name) {
    CBaseIsoItemInfo* item = child(name);
    item->SetName(u"");
    item->SetJolietName(u"");
  };
  unname(u"in");
  EXPECT_TRUE(Check({device_})) << Errors();
  // Only a and z are counted; b goes unchecked with its folder.
  EXPECT_EQ(Counts(), std::vector<uint32_t>({2, 2, 0, 0, 0}));

  unname(u"a");
  EXPECT_FALSE(Check({device_}));
  // The file a counts as checked but gets no outcome, and z is not reached.
  EXPECT_EQ(Counts(), std::vector<uint32_t>({1, 0, 0, 0, 0}));
}

TEST_F(VerificationTest, SkipsTheFilesOfEarlierSessionsAndStopsOnRequest) {
  ASSERT_NO_FATAL_FAILURE(Prepare(MakeRecords({{"old", "1"}}), kIso));
  CAPISessionVolumeInfo* session = nullptr;
  ISO_ITEM_RECORD* const items = MakeRecords({{"new", "2"}});
  // The imported items hang behind the new one, so the second compilation holds both files.
  items->nextSibling = VorxImportIsoTrack(device_, 0, &session);
  Prepare(items, kIso, session);
  VorxFreeCDStamp(session);
  EXPECT_TRUE(Check({device_})) << Errors();
  // Both files are counted: new is equal and old is skipped.
  EXPECT_EQ(Counts(), std::vector<uint32_t>({2, 1, 0, 1, 0}));

  progress_.aborts = true;
  EXPECT_FALSE(Check({device_}));
  EXPECT_EQ(progress_.phase, BurnPhase::VerifyAborted);
}

}  // namespace
}  // namespace vorx::test
