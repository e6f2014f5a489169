#include "imagecopy/backup/sector_backup_compilation.h"

#include <gtest/gtest.h>

#include "imagecopy/backup/backup_size_limits.h"
#include "imagecopy/backup/hard_disk_backup.h"
#include "tests/support/dos_floppy.h"
#include "tests/support/library_fixture.h"
#include "tests/support/test_disk.h"

namespace vorx::test {
namespace {

using backup::PieceMode;

constexpr uint32_t kBlockSize = 512;
constexpr uint64_t kMargin = kFileSystemMarginMib * kMebibyte;
constexpr uint64_t kCatalog = 2048;  // the boot catalog, which the first disc keeps room for

uint64_t RoundUp(uint64_t bytes) { return (bytes + 2047) / 2048 * 2048; }

class SectorBackup : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    on_dialog_ = [this](int32_t request, intptr_t data, intptr_t) -> int32_t {
      if (request != VORX_DIALOG_MESSAGE_BOX) return VORX_ANSWER_DEFAULT;
      const auto& box = *reinterpret_cast<const VORX_MESSAGE_BOX*>(data);
      messages_.push_back({box.kind, ToUtf8(box.text)});
      return box.kind == VORX_MESSAGE_REPORT ? VORX_BUTTON_OK : answer_;
    };
  }

  // Discs of `disc_bytes` for the pieces, whatever the medium.
  std::unique_ptr<CSectorBySectorBackupCompilation> Backup(TestDisk& disk, int32_t partition,
                                                           PieceMode mode, uint64_t disc_bytes) {
    access_ = std::make_unique<CWholeDiskAccess>(disk);
    auto backup = std::make_unique<CSectorBySectorBackupCompilation>(tools_.Path());
    ok_ = backup->InitBackup(access_.get(), partition, mode, DISC_MEDIA_TYPE::CD,
                             /*to_hard_disk=*/false, disc_bytes + kMargin);
    return backup;
  }

  // The first and end block of each piece, disc by disc.
  static std::vector<std::vector<std::pair<uint64_t, uint64_t>>> Layout(
      CSectorBySectorBackupCompilation& backup) {
    std::vector<std::vector<std::pair<uint64_t, uint64_t>>> discs;
    for (int32_t disc = 0; disc < backup.GetDiscCount(); ++disc) {
      backup.SelectCopy(disc);
      auto& pieces = discs.emplace_back();
      for (CBackupDiscItem* item : backup.current_items()) {
        auto* piece = dynamic_cast<CBackupPieceItem*>(item);
        if (!piece) continue;
        uint64_t first = 0, end = 0;
        piece->file().GetRange(&first, &end);
        pieces.emplace_back(first, end);
      }
    }
    return discs;
  }

  struct Message {
    int32_t kind;
    std::string text;
  };
  std::vector<Message> messages_;
  int32_t answer_ = VORX_BUTTON_GO_ON;
  const TempFolder tools_;
  std::unique_ptr<CWholeDiskAccess> access_;
  bool ok_ = false;
};

TEST_F(SectorBackup, PiecesFillEachDiscAndTheFirstKeepsRoomForTheBootCatalog) {
  TestDisk disk(5000, kBlockSize);
  const auto backup = Backup(disk, -1, PieceMode::AllBlocks, kMebibyte);
  ASSERT_TRUE(ok_) << Errors();
  const uint64_t first = (kMebibyte - kCatalog - 2048) / kBlockSize;
  const uint64_t full = (kMebibyte - 2048) / kBlockSize;
  EXPECT_EQ(Layout(*backup), (std::vector<std::vector<std::pair<uint64_t, uint64_t>>>{
                                 {{0, first}}, {{first, first + full}}, {{first + full, 5000}}}));
  backup->SelectCopy(0);
  EXPECT_EQ(backup->current_items().front()->file_name(), "BK_01_03.DAT");
  backup->SelectCopy(2);
  EXPECT_EQ(backup->current_items().front()->file_name(), "BK_03_03.DAT");
  backup->NextDisc();
  EXPECT_TRUE(backup->current_items().empty());
}

TEST_F(SectorBackup, NinetyNinePiecesAreTheMost) {
  // Discs of three ISO blocks hold a header and 8 blocks; the first, beside the catalog, 4.
  constexpr uint64_t kDisc = 3 * 2048;
  for (const auto& [blocks, accepted] : {std::pair{4 + 98 * 8, true}, {4 + 98 * 8 + 1, false}}) {
    messages_.clear();
    TestDisk disk(blocks, kBlockSize);
    const auto backup = Backup(disk, -1, PieceMode::AllBlocks, kDisc);
    EXPECT_EQ(ok_, accepted) << blocks;
    EXPECT_EQ(backup->pieces().size(), accepted ? 99u : 100u);
    const bool told =
        !messages_.empty() && messages_.back().text.find("exceeds 99") != std::string::npos;
    EXPECT_EQ(told, !accepted);
    // The missing restore tool is told of only for a backup that can be made.
    EXPECT_EQ(messages_.size(), accepted ? 16u : 1u);
  }
}

TEST_F(SectorBackup, RunRecordsCountAgainstTheRoomOfADisc) {
  // Every other block is used: each run of one block costs a record besides.
  std::vector<TestRun> runs;
  for (uint64_t block = 0; block < 6000; block += 2) runs.push_back({block, 1});
  TestDisk disk(6000, kBlockSize, {}, runs);
  const auto backup = Backup(disk, -1, PieceMode::UsedBlocks, kMebibyte);
  ASSERT_TRUE(ok_) << Errors();
  uint64_t next = 0;
  for (int32_t disc = 0; disc < backup->GetDiscCount(); ++disc) {
    backup->SelectCopy(disc);
    uint64_t taken = disc == 0 ? kCatalog : 0;
    for (CBackupDiscItem* item : backup->current_items()) {
      taken += RoundUp(item->GetDataLength());
      auto* piece = dynamic_cast<CBackupPieceItem*>(item);
      uint64_t first = 0, last = 0;
      piece->file().GetRange(&first, &last);
      EXPECT_EQ(first, next);
      next = last + 1;
      std::string content(item->GetDataLength(), '\0');
      const std::unique_ptr<PFile> file = item->OpenContentFile();
      uint32_t read = 0;
      ASSERT_EQ(file->Read(content.data(), static_cast<uint32_t>(content.size()), &read), kFileOk);
      EXPECT_EQ(read, content.size());
    }
    EXPECT_LE(taken, kMebibyte) << disc;
  }
  EXPECT_EQ(next, 6000u);
}

TEST_F(SectorBackup, TheHeaderDescribesTheDiskAndTheRange) {
  TestDisk disk(20000, kBlockSize,
                {{.first_block = 63, .block_count = 10000, .type = 0x0B, .name = u"C:"},
                 {.first_block = 10063, .block_count = 9937, .type = 0x83}});
  disk.exact_geometry = false;  // 20000 blocks of 16 × 63 are 19 cylinders
  disk.cylinders = 1023;
  const std::pair<int32_t, bool> cases[] = {{-1, false}, {1, true}};
  for (const auto& [partition, single] : cases) {
    const auto backup = Backup(disk, partition, PieceMode::AllBlocks, 64 * kMebibyte);
    ASSERT_TRUE(ok_) << Errors();
    const backup::PieceHeader& header = backup->header();
    EXPECT_EQ(header.single_partition, single);
    EXPECT_EQ(header.cylinders, 1023);  // a larger count alone replaces the cap
    EXPECT_EQ(header.heads, 16);
    EXPECT_EQ(header.block_size, kBlockSize);
    ASSERT_EQ(header.partitions.size(), 2u);
    EXPECT_EQ(header.partitions[0], (backup::PartitionEntry{.first_block = 63,
                                                            .block_count = 10000,
                                                            .value = 0x1234,
                                                            .drive_number = 3,
                                                            .type = 0x0B,
                                                            .flag0 = true,
                                                            .byte_value = 0x80}));
    if (single) {
      EXPECT_EQ(header.range_size, 9937u);
      EXPECT_EQ(header.partition_type, 0x83);
      EXPECT_EQ(header.range_first,
                (backup::ChsAddress{9, 15, 47}));  // 10063 = 9 × 1008 + 15 × 63 + 46
      EXPECT_EQ(header.range_last, (backup::ChsAddress{19, 13, 29}));
    } else {
      EXPECT_EQ(header.range_size, 20000u);
      EXPECT_EQ(header.range_first, backup::ChsAddress{});
    }
  }
}

// With one sector a cylinder, block numbers are cylinders.
TEST_F(SectorBackup, ABlockBeyondSixteenBitCylindersHasTheFarthestAddress) {
  TestDisk disk(70000, kBlockSize, {{.first_block = 65000, .block_count = 5000, .type = 0x83}});
  disk.heads = 1;
  disk.sectors_per_track = 1;
  const auto backup = Backup(disk, 0, PieceMode::AllBlocks, 64 * kMebibyte);
  ASSERT_TRUE(ok_) << Errors();
  EXPECT_EQ(backup->header().range_first, (backup::ChsAddress{65000, 0, 1}));
  EXPECT_EQ(backup->header().range_last, (backup::ChsAddress{65535, 0, 1}));
}

TEST_F(SectorBackup, WhatAHeaderCannotHoldIsRefused) {
  {
    TestDisk disk(100, kBlockSize);
    disk.heads = 0;
    Backup(disk, -1, PieceMode::AllBlocks, kMebibyte);
    EXPECT_FALSE(ok_);
    EXPECT_NE(Errors().find("geometry"), std::string::npos);
  }
  {
    TestDisk disk(100, 520);  // no whole number of sectors
    Backup(disk, -1, PieceMode::AllBlocks, kMebibyte);
    EXPECT_FALSE(ok_);
  }
}

TEST_F(SectorBackup, EachMissingRestoreToolFileIsReportedAndAMissingBootFloppyAsked) {
  TestDisk disk(1000, kBlockSize);
  auto backup = Backup(disk, -1, PieceMode::AllBlocks, kMebibyte);
  ASSERT_TRUE(ok_);
  EXPECT_EQ(std::ranges::count(messages_, VORX_MESSAGE_REPORT, &Message::kind), 16);

  BurnSettings settings;
  answer_ = VORX_BUTTON_CANCEL;
  EXPECT_FALSE(backup->PrepareBackup(&settings));
  EXPECT_EQ(messages_.back().kind, VORX_MESSAGE_GO_ON);
  answer_ = VORX_BUTTON_GO_ON;
  settings.verify = false;
  EXPECT_TRUE(backup->PrepareBackup(&settings));
  EXPECT_EQ(settings.copy_count, backup->GetDiscCount());
  EXPECT_TRUE(settings.verify);
  EXPECT_FALSE(backup->GetBootEntry());
}

TEST_F(SectorBackup, OnlyTheFirstDiscHoldsTheRestoreToolAndBoots) {
  tools_.Write("VRESTORE.EXE", "tool");
  MakeDosFloppy(tools_, "DosBootimage.IMA");
  TestDisk disk(5000, kBlockSize);
  auto backup = Backup(disk, -1, PieceMode::AllBlocks, kMebibyte);
  ASSERT_TRUE(ok_);
  ASSERT_TRUE(backup->PrepareBackup(nullptr));
  ASSERT_GT(backup->GetDiscCount(), 1);

  CFileSystemItem* root = backup->GetRootItem();
  std::vector<std::string> names;
  for (CFileSystemItem* item = root->GetFirstChild(); item; item = root->GetNextChild(item)) {
    names.push_back(std::string(item->GetFileSystemName(FileSystemNameKind::Iso9660)->Bytes()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"BK_01_03.DAT", "VRESTORE.EXE"}));
  EXPECT_TRUE(backup->GetBootEntry());
  EXPECT_NE(backup->GetBootImageFile(), nullptr);

  backup->SelectCopy(1);
  EXPECT_EQ(root->GetChildCount(), 1u);
  EXPECT_FALSE(backup->GetBootEntry());
  EXPECT_EQ(backup->GetBootImageFile(), nullptr);
}

TEST(WholeDiskAccess, AnswersTheWholeDiskAsTrackMinusOneAndWhereNoPartitionIs) {
  TestDisk disk(1000, kBlockSize, {{.first_block = 63, .block_count = 500}});
  CWholeDiskAccess whole(disk);
  const VorxFSBlockTrackInfo* track = whole.GetTrackInfo(CWholeDiskAccess::kWholeDisk);
  EXPECT_EQ(track->first_block, 0u);
  EXPECT_EQ(track->block_count, 1000u);
  EXPECT_EQ(whole.FindTrack(10), track);
  EXPECT_EQ(whole.FindTrack(100)->first_block, 63u);
  EXPECT_EQ(whole.FindTrack(600), track);
}

// Reads of a few blocks come from a read ahead, larger ones straight from the disk; the disk sees
// no read larger than the read ahead, and a block that reads have moved past is read anew.
TEST(WholeDiskAccess, ReadsAheadOrStraightAndFindsTheDiskAsItIsNow) {
  TestDisk disk(10000, kBlockSize);
  CWholeDiskAccess whole(disk);
  constexpr uint64_t kAhead = CWholeDiskAccess::kLargestRead / kBlockSize;
  const auto read = [&](uint64_t first, uint64_t count) {
    std::string buffer(count * kBlockSize, 'x');
    uint64_t done = 0;
    EXPECT_EQ(whole.ReadDirect(buffer.data(), first, count, &done), FSResult::Ok);
    EXPECT_EQ(done, count);
    return buffer == disk.bytes.substr(first * kBlockSize, count * kBlockSize);
  };
  EXPECT_TRUE(read(10, 4));
  EXPECT_TRUE(read(14, 30));
  EXPECT_EQ(disk.blocks_read, kAhead);
  // Of these, the read ahead holds the first; the rest comes straight, 1 MiB at a time.
  EXPECT_TRUE(read(100, 5000));
  EXPECT_EQ(disk.blocks_read, 5100 - 10);
  EXPECT_EQ(disk.largest_read, kAhead);

  disk.bytes[20 * kBlockSize] ^= 0xFF;
  EXPECT_TRUE(read(20, 1));
}

TEST(WholeDiskAccess, AFailedReadCountsWhatArrivedBeforeIt) {
  TestDisk disk(10000, kBlockSize);
  CWholeDiskAccess whole(disk);
  std::string buffer(4000 * kBlockSize, 'x');
  uint64_t done = 0;
  disk.fail_block = 7500;
  EXPECT_EQ(whole.ReadDirect(buffer.data(), 5000, 4000, &done), FSResult::ReadFailed);
  EXPECT_EQ(done, CWholeDiskAccess::kLargestRead / kBlockSize);
  // A read ahead that fails is made again as asked, so that only a failure of its own blocks
  // fails a small read.
  EXPECT_EQ(whole.ReadDirect(buffer.data(), 7400, 10, &done), FSResult::Ok);
  EXPECT_EQ(done, 10u);
  EXPECT_EQ(whole.ReadDirect(buffer.data(), 7495, 10, &done), FSResult::ReadFailed);
}

TEST(BackupSizeLimits, FollowTheMedium) {
  const struct {
    DISC_MEDIA_TYPE medium;
    int64_t disc;
    int64_t piece;
  } cases[] = {
      {DISC_MEDIA_TYPE::DVD_M_R9, 8148, 1297},   // whatever is measured
      {DISC_MEDIA_TYPE::CD, 699, 699},           // 359849 blocks are 702 MiB
      {DISC_MEDIA_TYPE::DVD_P_R, 4479, 1297},    // 2295104 blocks
      {DISC_MEDIA_TYPE::NONE, 4366, 1297},       // nothing measured
      {DISC_MEDIA_TYPE::BD_R, 23863, 1297},      // 12219392 blocks
      {DISC_MEDIA_TYPE::BD_R_DL, 47729, 47729},  // not in the table: what is measured
      {DISC_MEDIA_TYPE::CDROM, 699, 699},        // not in the table: what is measured
  };
  for (const auto& [medium, disc, piece] : cases) {
    const BackupSizeLimits limits = GetBackupSizeLimits(medium);
    EXPECT_EQ(limits.disc_mib, disc) << static_cast<uint32_t>(medium);
    EXPECT_EQ(limits.piece_mib, piece) << static_cast<uint32_t>(medium);
  }
}

}  // namespace
}  // namespace vorx::test
