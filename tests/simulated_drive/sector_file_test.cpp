// The drive's files are read by outside tools between commands, so what a command wrote must be in
// them however it was gathered on the way.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/simulated_drive/device/store.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

std::vector<uint8_t> Block(uint8_t value, size_t size = kSectorSize) {
  return std::vector<uint8_t>(size, value);
}

TEST(SectorFile, WhatIsGatheredReadsBackAndReachesTheFile) {
  const TempFolder folder;
  const std::filesystem::path path = folder.Path("disc.img");
  {
    const SectorFile file(path);
    file.Write(0, Block(1));
    file.Write(kSectorSize, Block(2));
    file.Write(4 * kSectorSize, Block(5));  // not where the last ended: the gathered go out first
    EXPECT_EQ(file.block_count(), 5u);
    std::vector<uint8_t> read(5 * kSectorSize);
    file.Read(0, read);
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(read[kSectorSize], 2);
    EXPECT_EQ(read[3 * kSectorSize], 0);
    EXPECT_EQ(read[4 * kSectorSize], 5);
    file.Write(5 * kSectorSize, Block(6));
    file.Write(0, Block(9, 32 * kSectorSize));                 // a command's worth goes out at once
    file.Write(32 * kSectorSize, Block(3, 32 * kSectorSize));  // the next right behind it
    file.Read(0, read);
    file.Write(64 * kSectorSize, Block(4, 32 * kSectorSize));  // and one behind a read
  }
  const std::string stored = folder.Read("disc.img");
  ASSERT_EQ(stored.size(), 96 * kSectorSize);
  EXPECT_EQ(stored[5 * kSectorSize], 9);  // the later write wins
  EXPECT_EQ(stored.find_first_not_of('\x09'), 32 * kSectorSize);
  EXPECT_EQ(stored.find_first_not_of('\x03', 32 * kSectorSize), 64 * kSectorSize);
  EXPECT_EQ(stored.find_first_not_of('\x04', 64 * kSectorSize), std::string::npos);
}

TEST(SectorFile, ClosingStoresAndClearingEmpties) {
  const TempFolder folder;
  const std::filesystem::path path = folder.Path("disc.img");
  const SectorFile file(path);
  file.Write(3 * kSectorSize, Block(7));
  file.Close();
  EXPECT_EQ(folder.Read("disc.img").size(), 4 * kSectorSize);
  // Closed, the file may be moved away; the next access opens what stands there then.
  std::filesystem::rename(path, folder.Path("moved.img"));
  std::vector<uint8_t> read(kSectorSize, 0xFF);
  file.Read(3 * kSectorSize, read);
  EXPECT_EQ(read, Block(0));
  file.Write(0, Block(1));
  file.Clear();
  EXPECT_EQ(file.block_count(), 0u);
  EXPECT_EQ(folder.Read("moved.img").size(), 4 * kSectorSize);
}

TEST(SectorFile, AFileThatMayOnlyBeReadStillReads) {
  const TempFolder folder;
  const std::filesystem::path path = folder.Path("disc.img");
  folder.Write("disc.img", std::string(kSectorSize, '\x07'));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  if (std::fstream(path, std::ios::in | std::ios::out).is_open()) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    GTEST_SKIP() << "this user may write to any file";
  }
  const SectorFile file(path);
  std::vector<uint8_t> read(kSectorSize);
  file.Read(0, read);
  EXPECT_EQ(read, Block(7));
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace vorx::test
