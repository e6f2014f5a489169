// The backup's own check of a written disc.
#include <gtest/gtest.h>

#include <filesystem>

#include "burn/job/burn_cd.h"
#include "compilation/data/verify_error.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/progress/api_progress.h"
#include "imagecopy/backup/hard_disk_backup.h"
#include "platform/flags.h"
#include "platform/unicode.h"
#include "support/errors/error_list.h"
#include "tests/support/library_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/test_disk.h"

namespace vorx::test {
namespace {

using backup::PieceMode;
using Finding = std::vector<std::string>;  // the code, then the entry's texts

constexpr char kToolName[] = "VRESTORE.EXE";
constexpr char kTool[] = "the restore tool";

// What the check found, in order.
std::vector<Finding> Findings() {
  std::vector<Finding> found;
  for (const CErrorClone& entry : ERRGetAllErrors()) {
    // The list is shared by the whole program and can hold entries of other kinds, which are not
    // findings of the check.
    if (entry.GetTypeName() != u"VERIFYERR") continue;
    Finding& finding = found.emplace_back(Finding{std::to_string(entry.GetError())});
    for (size_t line = 1; !entry.GetDescriptionLine(line).empty(); ++line) {
      finding.push_back(ToUtf8(entry.GetDescriptionLine(line)));
    }
  }
  return found;
}

// Notes what the check reports, and aborts at the first item when told to.
class WatchedCheck final : public CProgress {
 public:
  explicit WatchedCheck(bool abort = false) : abort_(abort) {}

  void ReportObject(const CItem* item) override { reported.push_back(item); }
  // The answer turns true after the first report and not before, so an aborted check has exactly
  // one item to its name if it asks after each.
  bool IsAborted() override { return abort_ && !reported.empty(); }
  void SetPhase(BurnPhase phase) override { phases.push_back(phase); }

  std::vector<const CItem*> reported;
  std::vector<BurnPhase> phases;

 private:
  bool abort_;
};

// A backup of the disk, with one restore tool file, burned onto the drive's disc.
class BackupDiscCheck : public LibraryTest {
 protected:
  // The API is told to forget the recorder before the base class takes down the rest, so that no
  // pointer to it stays behind for the next test.
  void TearDown() override {
    GetVorxAPI().SetActiveBurnRecorder(nullptr);
    ERRClearErrors();
    LibraryTest::TearDown();
  }

  // Can be called again within a test and then replaces the disc, the access and the backup. An
  // ASSERT that fails in here leaves this method but not the test, which goes on with what was set
  // up so far.
  void Burn(PieceMode mode) {
    tools_.Write(kToolName, kTool);
    drive_.Insert("cd-r:18000");
    CRecorderInfo& recorder = *FromHandle(OpenDrive(drive_.letter()));
    GetVorxAPI().SetActiveBurnRecorder(&recorder);
    recorders_[0] = recorder.GetDriver();
    access_ = std::make_unique<CWholeDiskAccess>(disk_);
    backup_ = std::make_unique<CSectorBySectorBackupCompilation>(tools_.Path(),
                                                                 CWholeDiskAccess::kLargestRead);
    BurnSettings settings;
    ASSERT_TRUE(backup_->InitBackup(access_.get(), -1, mode, DISC_MEDIA_TYPE::CD, false));
    ASSERT_TRUE(backup_->PrepareBackup(&settings)) << Errors();
    // recorders_ has a single place, so the backup must fit on one disc.
    ASSERT_EQ(backup_->GetDiscCount(), 1);
    settings.write_speed = kMaxSpeed;
    // The check reads the disc after the burn, so it has to stay in the drive.
    settings.keep_in_drive = true;
    VORX_PROGRESS record_of_progress{};
    CAPIProgress progress(record_of_progress);
    ASSERT_TRUE(BurnCD(*backup_, settings, progress, nullptr)) << Errors();
    // Entries left by the burn would otherwise be counted among the findings of the check.
    ERRClearErrors();
  }

  bool Check(CProgress& progress) { return backup_->CheckRecorderDiscs(recorders_, &progress); }
  bool Check() {
    WatchedCheck progress;
    return Check(progress);
  }

  // The items also include the restore tool file, so the piece is found by its type and not by its
  // place.
  CBackupPieceItem& FirstPiece() {
    for (CBackupDiscItem* item : backup_->current_items()) {
      if (auto* piece = dynamic_cast<CBackupPieceItem*>(item)) return *piece;
    }
    throw std::logic_error("a backup without pieces");
  }

  // The drive and the disk are declared before what uses them. The backup is destroyed first, then
  // the access that it was given, and the disk after both.
  SimulatedDrive drive_{"cd-r:18000"};
  TestDisk disk_{20000, 512, {}, {{5, 100}, {300, 2}, {9000, 700}}};
  const TempFolder tools_;
  std::unique_ptr<CWholeDiskAccess> access_;
  std::unique_ptr<CSectorBySectorBackupCompilation> backup_;
  CDRDriver* recorders_[1] = {};
};

TEST_F(BackupDiscCheck, ADiscIsCheckedAgainstTheDiskItWasMadeOf) {
  for (const PieceMode mode : {PieceMode::AllBlocks, PieceMode::UsedBlocks}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Burn(mode);
    EXPECT_TRUE(Check()) << Errors();

    // A byte of the piece, near its end.
    drive_.FlipByte(drive_.State().disc.tracks[0].recorded - 200);
    EXPECT_FALSE(Check());
    ASSERT_EQ(Findings().size(), 1u) << Errors();
    // The first text of a finding is its code.
    EXPECT_EQ(Findings()[0][0], std::to_string(ToNumber(VerifyErrorCode::BlocksDiffer)));
    // The second mode starts with an empty list, or its count would include this finding.
    ERRClearErrors();
  }
}

// The restore tool file is compared with its source on this computer, which names it.
TEST_F(BackupDiscCheck, ARestoreToolFileIsComparedWithItsSource) {
  Burn(PieceMode::AllBlocks);
  const std::u16string source = tools_.Path(kToolName);
  const std::string path = ToUtf8(source);
  const auto code = [](VerifyErrorCode code) { return std::to_string(ToNumber(code)); };
  // The disc is burned once and stays as it is; the cases change the source on this computer.
  struct Case {
    const char* content;  // null removes the source
    std::vector<Finding> findings;
  } const cases[] = {
      {"the restore tooL", {{code(VerifyErrorCode::FileDiffers), path, kToolName}}},
      {"a longer restore tool", {}},  // of another size: no words
      {nullptr, {{code(VerifyErrorCode::CannotOpenSource), path}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "removed");
    if (c.content) {
      tools_.Write(kToolName, c.content);
    } else {
      std::filesystem::remove(tools_.Host(kToolName));
    }
    // For a source of another size this result is the one sign of the difference, since no finding
    // is expected there.
    EXPECT_FALSE(Check());
    EXPECT_EQ(Findings(), c.findings) << Errors();
    ERRClearErrors();
  }
}

// The number is the first block of the read of the disk that failed.
TEST_F(BackupDiscCheck, ABlockOfTheDiskThatCannotBeReadIsNamedByItsNumber) {
  // Lies in the disk's run of 700 blocks from 9000, so it is read when just the used blocks are
  // backed up, too.
  constexpr uint64_t kUnreadable = 9300;
  constexpr uint64_t kMostBlocksOfARead = 32768 / 512;
  for (const PieceMode mode : {PieceMode::AllBlocks, PieceMode::UsedBlocks}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // The round before left the failing block set, and the burn has to read the same disk without
    // an error.
    disk_.fail_block = UINT64_MAX;
    Burn(mode);
    disk_.fail_block = kUnreadable;
    EXPECT_FALSE(Check());
    const std::vector<Finding> findings = Findings();
    ASSERT_EQ(findings.size(), 1u) << Errors();
    ASSERT_EQ(findings[0].size(), 2u);
    EXPECT_EQ(findings[0][0], std::to_string(ToNumber(VerifyErrorCode::CannotReadSourceBlocks)));
    const uint64_t block = std::stoull(findings[0][1]);
    // A read covers at most 64 blocks, so one that fails at 9300 can begin at 9237 at the
    // earliest. Together the two bounds accept 9237 to 9300 and do not depend on how the reads are
    // aligned.
    EXPECT_LE(block, kUnreadable);
    EXPECT_GT(block + kMostBlocksOfARead, kUnreadable);
    ERRClearErrors();
  }
}

// Every file is reported to the progress, even one that is not on the disc, and the user may
// abort at any of them.
TEST_F(BackupDiscCheck, AFileMissingOnTheDiscIsStillReported) {
  Burn(PieceMode::AllBlocks);
  // Changes the name in the compilation after the burn. The disc still has the old one, so the
  // check looks for a file that is not there.
  FirstPiece().Rename("BK_09_09.DAT");
  const size_t items = backup_->current_items().size();
  // With a single item, the count below could not show that the check goes on after the missing
  // file.
  ASSERT_GT(items, 1u);

  WatchedCheck watched;
  EXPECT_FALSE(Check(watched));
  EXPECT_EQ(Findings(),
            (std::vector<Finding>{
                {std::to_string(ToNumber(VerifyErrorCode::CannotOpenDiscFile)), "BK_09_09.DAT"}}));
  EXPECT_EQ(watched.reported.size(), items);
  EXPECT_EQ(watched.reported.front(), &FirstPiece());
  // A check that finds faults but is not aborted sets no phase.
  EXPECT_TRUE(watched.phases.empty());
  ERRClearErrors();

  WatchedCheck aborting(/*abort=*/true);
  EXPECT_FALSE(Check(aborting));
  // The abort takes effect before a second item is reported, and the phase tells it apart from a
  // check that failed.
  EXPECT_EQ(aborting.reported.size(), 1u);
  EXPECT_EQ(aborting.phases, std::vector<BurnPhase>{BurnPhase::VerifyAborted});
}

}  // namespace
}  // namespace vorx::test
