/*
 * Tests a read-only file whose bytes lie in several runs of blocks, each given as a first block
 * and a length in bytes. NumberedBlocks stands in for the disc: its data shows which block a byte
 * came from, and its list of reads shows how the file grouped its requests. The tests compare
 * both, and also the position, the end of the file and the count left by a failed read.
 */
#include "fsaccess/files/fragmented_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vorx::test {
namespace {

constexpr uint32_t kBlock = CFragmentedReadOnlyPFile::kBlockSize;

// Each block holds its number in every byte, and each read is noted.
class NumberedBlocks final : public IBlockReader {
 public:
  bool Read(void* buffer, uint32_t first_block, uint32_t count) override {
    reads.emplace_back(first_block, count);
    // One bad block fails the whole request and leaves the buffer untouched, but the request has
    // been noted.
    if (first_block <= failing && failing < first_block + count) return false;
    for (uint32_t i = 0; i < count; ++i) {
      // Only the low byte of the number is kept, so blocks 0 and 256 look alike.
      std::memset(static_cast<uint8_t*>(buffer) + size_t{i} * kBlock,
                  static_cast<uint8_t>(first_block + i), kBlock);
    }
    return true;
  }

  std::vector<std::pair<uint32_t, uint32_t>> reads;
  // No first_block + count can exceed this value, so by default no read fails.
  uint32_t failing = UINT32_MAX;
};

std::string Bytes(uint8_t value, size_t count) {
  return std::string(count, static_cast<char>(value));
}

TEST(FragmentedFile, ReadsWholeBlocksStraightAndTheRestThroughABlockOfItsOwn) {
  NumberedBlocks blocks;
  // 4096 bytes fill blocks 10 and 11, and the last 100 come from the start of block 50.
  CFragmentedReadOnlyPFile file(blocks, u"theFilename", {{10, 4096}, {50, 100}});
  uint64_t size = 0;
  ASSERT_EQ(file.GetSize(&size), kFileOk);
  EXPECT_EQ(size, 4196u);
  std::string data(4196, '\0');
  uint32_t read = 0;
  ASSERT_EQ(file.Read(data.data(), 4196, &read), kFileOk);
  EXPECT_EQ(read, 4196u);
  EXPECT_EQ(data, Bytes(10, kBlock) + Bytes(11, kBlock) + Bytes(50, 100));
  EXPECT_EQ(blocks.reads, (std::vector<std::pair<uint32_t, uint32_t>>{{10, 2}, {50, 1}}));
  uint64_t position = 0;
  ASSERT_EQ(file.GetPosition(&position), kFileOk);
  EXPECT_EQ(position, 4196u);
  // At the end of the file GetError already reports it, before any read has failed.
  EXPECT_NE(file.GetError(), kFileOk);
  EXPECT_NE(file.Read(data.data(), 1, &read), kFileOk);
  EXPECT_EQ(read, 0u);
}

TEST(FragmentedFile, ReadsFromWithinABlockAndAcrossFragments) {
  NumberedBlocks blocks;
  CFragmentedReadOnlyPFile file(blocks, u"f", {{10, 4096}, {50, 3000}});
  // Offset 4000 is byte 1952 of block 11, which leaves 96 bytes there and 104 to take from block
  // 50.
  ASSERT_EQ(file.Seek(SeekOrigin::Start, 4000), kFileOk);
  std::string data(200, '\0');
  uint32_t read = 0;
  ASSERT_EQ(file.Read(data.data(), 200, &read), kFileOk);
  EXPECT_EQ(data, Bytes(11, 96) + Bytes(50, 104));
  // Back into the first fragment, and from the end.
  ASSERT_EQ(file.Seek(SeekOrigin::Current, -4200), kFileOk);
  ASSERT_EQ(file.Read(data.data(), 1, &read), kFileOk);
  EXPECT_EQ(data[0], 10);
  // An offset from the end counts backwards here: 7096 - 1 = 7095 is byte 2999 of the second
  // fragment, and so in block 51.
  ASSERT_EQ(file.Seek(SeekOrigin::End, 1), kFileOk);
  ASSERT_EQ(file.Read(data.data(), 1, &read), kFileOk);
  EXPECT_EQ(data[0], 51);
  // The end itself, 7096, is a valid position, but one past it is not.
  EXPECT_NE(file.Seek(SeekOrigin::Start, 7097), kFileOk);
  EXPECT_NE(file.Seek(SeekOrigin::Current, -8000), kFileOk);
  EXPECT_NE(file.Seek(static_cast<SeekOrigin>(7), 0), kFileOk);
  ASSERT_EQ(file.Seek(SeekOrigin::End, 0), kFileOk);
  EXPECT_NE(file.GetError(), kFileOk);
}

TEST(FragmentedFile, AsksForAtMost256BlocksAtOnce) {
  NumberedBlocks blocks;
  CFragmentedReadOnlyPFile file(blocks, u"f", {{0, 4u << 20}});
  std::string data(1 << 20, '\0');
  uint32_t read = 0;
  // 1 MiB is 512 blocks, hence two requests of 256.
  ASSERT_EQ(file.Read(data.data(), 1 << 20, &read), kFileOk);
  EXPECT_EQ(blocks.reads, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 256}, {256, 256}}));
}

TEST(FragmentedFile, AFailedBlockEndsTheReadWithWhatCameBefore) {
  NumberedBlocks blocks;
  blocks.failing = 51;
  CFragmentedReadOnlyPFile file(blocks, u"f", {{50, 3 * kBlock}});
  std::string data(3 * kBlock, '\0');
  uint32_t read = 0;
  ASSERT_EQ(file.Seek(SeekOrigin::Start, 0), kFileOk);
  EXPECT_NE(file.Read(data.data(), 3 * kBlock, &read), kFileOk);
  EXPECT_EQ(read, 0u);  // the first run held the bad block
  // The 10 bytes left in block 50 are delivered before block 51 fails, and the count must say so
  // despite the error.
  ASSERT_EQ(file.Seek(SeekOrigin::Start, kBlock - 10), kFileOk);
  EXPECT_NE(file.Read(data.data(), 20, &read), kFileOk);
  EXPECT_EQ(read, 10u);
}

TEST(FragmentedFile, AnEmptyFileHasNoBytes) {
  NumberedBlocks blocks;
  CFragmentedReadOnlyPFile file(blocks, u"f", {});
  // Starts at 1 so that GetSize has to write the zero.
  uint64_t size = 1;
  ASSERT_EQ(file.GetSize(&size), kFileOk);
  EXPECT_EQ(size, 0u);
  uint32_t read = 0;
  EXPECT_EQ(file.Read(nullptr, 0, &read), kFileOk);
  EXPECT_NE(file.GetError(), kFileOk);
  EXPECT_NE(file.Write("x", 1, &read), kFileOk);
  const std::unique_ptr<PFile> clone = file.Clone();
  EXPECT_EQ(std::u16string(clone->GetFileName()), u"f");
}

}  // namespace
}  // namespace vorx::test
