// The block reader and the block access over an image's data reader: positions beyond 4 GiB,
// ranges across tracks, and reads that fail or come short.
#include <gtest/gtest.h>

#include <vector>

#include "imagecopy/image/data_reader.h"

namespace vorx::test {
namespace {

constexpr uint32_t kBlock = 2048;

// Tracks of {first block, block count}; every byte holds the low bits of its block's number.
class FakeDataReader final : public IDataReader {
 public:
  // The tracks are taken as given, without a check for order or gaps, so a test must list them as
  // it wants them found.
  explicit FakeDataReader(std::vector<std::pair<uint64_t, uint64_t>> tracks)
      : tracks_(std::move(tracks)) {}

  // Notes the size asked for, not the size delivered. A short read still returns 0, so *read alone
  // tells of it. The position does not move on, so a second Read without a Seek gives the same
  // bytes again.
  int32_t Read(void* buffer, uint32_t size, uint32_t* read) override {
    reads.push_back(size);
    *read = std::min(size, short_read_at);
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < *read; ++i) bytes[i] = static_cast<uint8_t>((position_ + i) / kBlock);
    return 0;
  }
  int32_t Seek(uint64_t position) override {
    seeks.push_back(position);
    position_ = position;
    return 0;
  }
  std::unique_ptr<CTrackInfo> GetSessionInfo(bool) override { return nullptr; }
  // The track number is used as an index without a check and must lie between 0 and
  // GetTrackCount() - 1.
  bool FillTrackInfo(VorxFSBlockTrackInfo& record, int32_t track) override {
    record = {.index = static_cast<uint32_t>(track),
              .first_block = tracks_[static_cast<size_t>(track)].first,
              .block_count = tracks_[static_cast<size_t>(track)].second,
              .block_size = kBlock};
    return true;
  }
  int32_t GetTrackCount() override { return static_cast<int32_t>(tracks_.size()); }

  // Tests compare these lists whole, so an additional seek or read fails them just as a wrong one
  // does.
  std::vector<uint64_t> seeks;
  std::vector<uint32_t> reads;
  // The most bytes that one Read delivers; the default sets no limit.
  uint32_t short_read_at = UINT32_MAX;

 private:
  std::vector<std::pair<uint64_t, uint64_t>> tracks_;
  uint64_t position_ = 0;
};

TEST(DataBlockReaderTest, SeeksToTheBlocksByteBeyondFourGibibytes) {
  FakeDataReader data({{0, 4000000}});
  CDataBlockReader reader(data);
  std::vector<uint8_t> buffer(2 * kBlock);
  ASSERT_TRUE(reader.Read(buffer.data(), 3000000, 2));
  // 3000000 * 2048 is 6144000000. Cut to 32 bits it would be 1849032704, a valid place in the
  // image with the wrong data.
  EXPECT_EQ(data.seeks, std::vector<uint64_t>{6144000000});
  EXPECT_EQ(data.reads, std::vector<uint32_t>{2 * kBlock});

  // Half of the two blocks arrive although Seek and Read both return 0, so the reader has to
  // compare the counts.
  data.short_read_at = kBlock;
  EXPECT_FALSE(reader.Read(buffer.data(), 10, 2));
}

TEST(DataReaderBlockAccessTest, ReadsARangeAcrossTwoTracksInTwoRuns) {
  FakeDataReader data({{0, 10}, {10, 20}});
  const VorxPtr<CDataReaderBlockAccess> access(new CDataReaderBlockAccess(data));
  std::vector<uint8_t> buffer(10 * kBlock);
  uint64_t done = 0;
  ASSERT_EQ(access->ReadDirect(buffer.data(), 5, 10, &done), FSResult::Ok);
  EXPECT_EQ(done, 10u);
  // Blocks 5 to 9 end track 0 and blocks 10 to 14 begin track 1, which makes two runs of 5 blocks.
  EXPECT_EQ(data.seeks, (std::vector<uint64_t>{5 * kBlock, 10 * kBlock}));
  EXPECT_EQ(data.reads, (std::vector<uint32_t>{5 * kBlock, 5 * kBlock}));
  // Values 5 to 14 in a row show that the second run was stored right behind the first.
  for (uint32_t block = 0; block < 10; ++block) EXPECT_EQ(buffer[block * kBlock], 5 + block);

  EXPECT_EQ(access->FindTrack(12)->index, 1u);
  EXPECT_EQ(access->FindTrack(99)->index, 1u);  // none holds it: the last looked at
  // The tracks hold blocks 0 to 29, so 30 is the first one outside. The count must fall back to 0
  // from the 10 of the read before.
  EXPECT_EQ(access->ReadDirect(buffer.data(), 30, 1, &done), FSResult::ReadFailed);
  EXPECT_EQ(done, 0u);
  data.short_read_at = kBlock;
  EXPECT_EQ(access->Read(buffer.data(), 0, 2, &done), FSResult::ReadFailed);
  EXPECT_EQ(access->Write(buffer.data(), 0, 1, &done), FSResult::NotSupported);
  EXPECT_EQ(access->WriteDirect(buffer.data(), 0, 1, &done), FSResult::NotSupported);
}

}  // namespace
}  // namespace vorx::test
