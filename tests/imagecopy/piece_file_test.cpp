#include "imagecopy/backup/piece_file.h"

#include <gtest/gtest.h>

#include "formats/backup/piece_header.h"
#include "formats/backup/used_sector_stream.h"
#include "imagecopy/backup/hard_disk_backup.h"
#include "tests/support/test_disk.h"

namespace vorx::test {
namespace {

constexpr uint32_t kBlockSize = 512;

std::vector<uint8_t> Header(backup::PieceMode mode) {
  return backup::PieceHeader{.mode = mode, .block_size = kBlockSize}.Write();
}

// The file's bytes from `from`, read `chunk` at a time.
std::string ReadAll(PFile& file, uint32_t chunk, uint64_t from = 0) {
  EXPECT_EQ(file.Seek(SeekOrigin::Start, static_cast<int64_t>(from)), kFileOk);
  std::string bytes;
  std::string buffer(chunk, '\0');
  for (uint32_t read = 1; read > 0;) {
    EXPECT_EQ(file.Read(buffer.data(), chunk, &read), kFileOk);
    bytes.append(buffer, 0, read);
  }
  return bytes;
}

std::string Blocks(const TestDisk& disk, uint64_t first, uint64_t count) {
  return disk.bytes.substr(first * kBlockSize, count * kBlockSize);
}

std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string Record(uint64_t first, uint16_t count) {
  const backup::RunRecordBytes record = backup::WriteRunRecord({first, count});
  return {record.begin(), record.end()};
}

TEST(BackupPieceFile, EveryBlockFollowsTheHeaderHoweverTheReadsAreCut) {
  TestDisk disk(200, kBlockSize);
  const std::vector<uint8_t> header = Header(backup::PieceMode::AllBlocks);
  CBackupPieceFile file(&disk, header, 10, 110, 0);
  uint64_t size = 0;
  ASSERT_EQ(file.GetSize(&size), kFileOk);
  EXPECT_EQ(size, header.size() + 100 * kBlockSize);

  const std::string expected = AsText(header) + Blocks(disk, 10, 100);
  for (const uint32_t chunk : {7u, 512u, 1000u, 70000u}) {
    EXPECT_EQ(ReadAll(file, chunk), expected) << chunk;
  }
  EXPECT_EQ(ReadAll(file, 1000, header.size() + 700), expected.substr(header.size() + 700));
  // Whole blocks come straight from the disk, 16 KiB at most.
  EXPECT_EQ(disk.largest_read, kLargestSourceRead / kBlockSize);
  EXPECT_EQ(ReadAll(file, 100, size + 5), "");
}

// Over the whole-disk layer, which takes larger reads, a piece reads the caller's disk in transfers
// as large as the layer's own, whether every block or the runs of the used ones.
TEST(BackupPieceFile, OverTheWholeDiskReadsGoAsFarAsTheLayerTakes) {
  constexpr uint64_t kBlocks = 6000;  // 3 MB, runs of which are cut at odd places
  TestDisk disk(kBlocks, kBlockSize, {}, {{1, 2500}, {2600, 3000}});
  CWholeDiskAccess whole(disk);
  constexpr uint32_t kLargest = CWholeDiskAccess::kLargestRead;

  const std::vector<uint8_t> all = Header(backup::PieceMode::AllBlocks);
  CBackupPieceFile every(&whole, all, 10, kBlocks, 0, kLargest);
  const std::string expected = AsText(all) + Blocks(disk, 10, kBlocks - 10);
  const std::vector<uint8_t> used = Header(backup::PieceMode::UsedBlocks);
  const backup::RunRecordBytes end = backup::WriteEndRecord();
  const std::string runs = AsText(used) + Record(1, 2500) + Blocks(disk, 1, 2500) +
                           Record(2600, 3000) + Blocks(disk, 2600, 3000) +
                           std::string(end.begin(), end.end());
  CUsedBlocksPieceFile some(&whole, used, 0, kBlocks - 1, runs.size(), kLargest);
  for (const uint32_t chunk : {1000u, 70000u, kLargest, 3 * kLargest}) {
    EXPECT_EQ(ReadAll(every, chunk), expected) << chunk;
    EXPECT_EQ(ReadAll(some, chunk), runs) << chunk;
  }
  EXPECT_EQ(disk.largest_read, kLargest / kBlockSize);
}

TEST(BackupPieceFile, AFailedReadKeepsWhatCameBefore) {
  TestDisk disk(100, kBlockSize);
  disk.fail_block = 40;
  CBackupPieceFile file(&disk, Header(backup::PieceMode::AllBlocks), 0, 100, 0);
  std::string buffer(100 * kBlockSize, 'x');
  uint32_t read = 0;
  EXPECT_EQ(file.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &read),
            kPieceSourceFailed);
  EXPECT_EQ(read, 2048 + 32 * kBlockSize);  // the header and the blocks of the first read
  // Behind what came, nothing is left of the buffer, nor of the read that failed.
  EXPECT_EQ(buffer.find_first_not_of('\0', read), std::string::npos);

  ASSERT_EQ(file.Seek(SeekOrigin::End, -100), kFileOk);
  buffer.assign(1000, 'x');
  EXPECT_EQ(file.Read(buffer.data(), 1000, &read), kFileOk);
  EXPECT_EQ(read, 100u);
  EXPECT_EQ(buffer.find_first_not_of('\0', read), std::string::npos);
}

// Whether the block that fails is read whole or in part, and in either kind of piece.
TEST(BackupPieceFile, ABlockThatCannotBeReadFailsTheReadAsASourceFailure) {
  TestDisk disk(100, kBlockSize, {}, {{3, 2}, {40, 5}});
  disk.fail_block = 41;
  const std::vector<uint8_t> all = Header(backup::PieceMode::AllBlocks);
  const std::vector<uint8_t> used = Header(backup::PieceMode::UsedBlocks);
  CBackupPieceFile every(&disk, all, 0, 100, 0);
  CUsedBlocksPieceFile some(&disk, used, 0, 99, used.size() + 20 + 7 * kBlockSize + 10);
  // The byte at which block 41 begins in each, and the piece.
  const uint64_t in_every = all.size() + 41 * kBlockSize;
  const uint64_t in_some = used.size() + 10 + 2 * kBlockSize + 10 + kBlockSize;
  struct Case {
    int64_t from;  // bytes from where block 41 begins
    uint32_t count;
  };
  // Inside the block, at its start, from the block before it, and from the end of the one before.
  const Case cases[] = {
      {100, 10}, {0, kBlockSize}, {-int64_t{kBlockSize}, 4 * kBlockSize}, {-100, 200}};
  for (const auto& [file, at] : {std::pair<PFile*, uint64_t>(&every, in_every), {&some, in_some}}) {
    for (const Case& c : cases) {
      ASSERT_EQ(file->Seek(SeekOrigin::Start, static_cast<int64_t>(at) + c.from), kFileOk);
      std::string buffer(c.count, 'x');
      uint32_t read = 0;
      EXPECT_EQ(file->Read(buffer.data(), c.count, &read), kPieceSourceFailed)
          << (file == &every ? "every block " : "used blocks ") << c.from << " " << c.count;
    }
  }
}

TEST(BackupPieceFile, UsedBlocksComeAsRunsAndAnEndRecord) {
  TestDisk disk(100, kBlockSize, {}, {{3, 2}, {9, 1}, {20, 5}, {60, 1}});
  const std::vector<uint8_t> header = Header(backup::PieceMode::UsedBlocks);
  const uint64_t size = header.size() + 3 * 10 + 8 * kBlockSize + 10;
  CUsedBlocksPieceFile file(&disk, header, 0, 30, size);
  const backup::RunRecordBytes end = backup::WriteEndRecord();
  const std::string expected = AsText(header) + Record(3, 2) + Blocks(disk, 3, 2) + Record(9, 1) +
                               Blocks(disk, 9, 1) + Record(20, 5) + Blocks(disk, 20, 5) +
                               std::string(end.begin(), end.end());
  for (const uint32_t chunk : {7u, 10u, 513u, 65536u}) {
    EXPECT_EQ(ReadAll(file, chunk), expected) << chunk;
  }
  for (const uint64_t from : {uint64_t{2050}, uint64_t{2048 + 10 + 1024 + 3}, size - 4}) {
    EXPECT_EQ(ReadAll(file, 333, from), expected.substr(from)) << from;
  }
}

TEST(BackupPieceFile, APieceOfOneUsedBlockOrOfNoneIsWhole) {
  TestDisk disk(100, kBlockSize, {}, {{50, 1}});
  const std::vector<uint8_t> header = Header(backup::PieceMode::UsedBlocks);
  CUsedBlocksPieceFile one(&disk, header, 50, 50, header.size() + 20 + kBlockSize);
  EXPECT_EQ(one.GetError(), kFileOk);
  EXPECT_EQ(ReadAll(one, 4096).size(), header.size() + 20 + kBlockSize);

  CUsedBlocksPieceFile none(&disk, header, 0, 40, header.size() + 10);
  const backup::RunRecordBytes end = backup::WriteEndRecord();
  EXPECT_EQ(ReadAll(none, 4096), AsText(header) + std::string(end.begin(), end.end()));
}

TEST(BackupPieceFile, AMapThatRunsOutBeforeTheSizeFailsTheRead) {
  TestDisk disk(100, kBlockSize, {}, {{3, 2}});
  const std::vector<uint8_t> header = Header(backup::PieceMode::UsedBlocks);
  CUsedBlocksPieceFile file(&disk, header, 0, 99, header.size() + 20 + 3 * kBlockSize + 10);
  std::string buffer(8192, '\0');
  uint32_t read = 0;
  EXPECT_NE(file.Read(buffer.data(), 8192, &read), kFileOk);
}

}  // namespace
}  // namespace vorx::test
