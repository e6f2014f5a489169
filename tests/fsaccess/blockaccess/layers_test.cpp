/*
 * Tests the layers that stand between a caller and a medium: one covers single blocks with
 * patches, others translate block numbers, and one passes data through a codec. Each test writes
 * or reads through the layer and then looks at the medium beneath, to tell what the layer changed
 * from what was really stored. Most run over a medium in memory; the table test burns a simulated
 * disc.
 */
#include "fsaccess/blockaccess/layers/coding_block_access.h"
#include "fsaccess/blockaccess/layers/mapping_block_access.h"
#include "fsaccess/blockaccess/layers/patched_block_access.h"
#include "tests/fsaccess/blockaccess/block_fixture.h"
#include "tests/support/test_block_access.h"

namespace vorx::test {
namespace {

TEST(PatchLayer, PatchesCoverTheMediumUntilTheyAreWritten) {
  MemoryBlockAccess medium(Blocks(10));
  CPatchedBlockAccess layer(medium);
  auto& patches = *FindExtensionOf<IVorxBAExtSectorPatchControl>(layer);
  Model model(medium.bytes, 2048);
  for (const uint64_t block : {3, 7}) patches.SetPatch(block, model.Change(block, 1).data());
  EXPECT_TRUE(Get(layer, 0, 10) == model.bytes);
  // Ten blocks were read but two came from patches, so the medium was asked for the other eight.
  EXPECT_EQ(medium.blocks_read, 8u);

  // Writing blocks 2 and 3 has to remove the patch on 3, which would otherwise hide the new data.
  EXPECT_EQ(Put(layer, 2, model.Change(2, 2)), Ok);
  EXPECT_FALSE(patches.HasPatch(3));
  // Runs past the end and fails, so the patch on 7 must stay; the read that follows still expects
  // it.
  EXPECT_EQ(Put(layer, 7, Blocks(9)), WriteFailed);
  EXPECT_TRUE(Get(layer, 0, 10) == model.bytes);

  patches.SetPatchingEnabled(0);
  EXPECT_TRUE(Get(layer, 0, 10) == medium.bytes);
}

TEST(MappingLayer, APartitionCountsFromItsStart) {
  MemoryBlockAccess disk(Blocks(40, 1, 512), 512);
  disk.SplitAt(10);
  // The second track starts at block 10 and has 30 blocks, so block 0 of the layer is block 10 of
  // the disk.
  CMappingBlockAccess layer(std::make_unique<CPartitionToMediumMapper>(*disk.GetTrackInfo(1)),
                            disk);
  EXPECT_EQ(layer.GetTrackInfo(0)->block_count, 30u);
  EXPECT_EQ(Put(layer, 0, Blocks(30, 2, 512)), Ok);
  EXPECT_TRUE(Get(disk, 10, 30) == Blocks(30, 2, 512));
}

TEST_F(DriveBlocksTest, AnRsatTableMapsTheStartOfADvdPlusR) {
  // Each entry places 16 blocks. Entry 2 is left out, and its blocks are expected to read as
  // zeros.
  RsatTable table(1, 0);
  table.SetEntry(0, 64);
  table.SetEntry(1, 80);
  table.SetEntry(3, 16);
  const auto burn = [&](const std::string& ending) {
    Insert("dvd+r:4096");
    EXPECT_EQ(Put(Open(), 0, Blocks(96) + ending + std::string(29 * 2048, 0), Path::Direct), Ok);
    return FindExtensionOf<IVorxBAExtSectorMappingControl>(Open(VORX_BLOCKS_READ_ONLY));
  };
  std::string bytes(table.bytes().begin(), table.bytes().end());
  auto* mapping = burn(bytes);
  ASSERT_TRUE(mapping);
  const Model disc(Blocks(96), 2048);
  // Blocks 2 to 31 come from 66 to 95 through entries 0 and 1, 32 to 47 have no entry, and 48 to
  // 51 come from 16 to 19.
  EXPECT_TRUE(Get(*access_, 2, 50) == disc.At(66, 30) + std::string(16 * 2048, 0) + disc.At(16, 4));
  EXPECT_EQ(mapping->MapFromMedium(95), 31u);
  // This block lies behind the part that the table covers and keeps its number.
  EXPECT_EQ(mapping->MapToMedium(15872), 15872u);
  EXPECT_TRUE(mapping->SetMappingEnabled(0));
  EXPECT_TRUE(Get(*access_, 2, 50) == disc.At(2, 50));

  --bytes[19];  // the size of the entries
  // With a damaged table the access offers no mapping at all, instead of a wrong one.
  EXPECT_FALSE(burn(bytes));
}

struct InvertingCodec final : ICodingBlockAccessCodec {
  Verdict ProcessChunk(ICodingBlockAccessCodecDataChunk& chunk) override {
    // Each flag is cleared as it is read, so it affects a single chunk. A held chunk gets an extra
    // reference, which the test must release.
    if (std::exchange(hold, false)) (held = &chunk)->AddRef();
    if (std::exchange(refuse, false)) return Verdict::Refuse;
    for (uint8_t& byte : chunk.GetDataForWrite()) byte = ~byte;
    return Verdict::PassOn;
  }

  bool hold = false;
  bool refuse = false;
  ICodingBlockAccessCodecDataChunk* held = nullptr;
};

TEST(CodingLayer, WritesKeepTheirOrderAndRefusedOnesNeverArrive) {
  const std::string blank(4 * 2048, 0);
  MemoryBlockAccess medium(blank);
  InvertingCodec codec;
  CCodingBlockAccess layer(medium);
  layer.AddCodec(&codec);

  codec.hold = true;
  EXPECT_EQ(Put(layer, 0, Blocks(2, 1)), Ok);
  // Accepted, but it has to queue behind the held chunk. Both touch block 1, so overtaking would
  // leave the older data there.
  EXPECT_EQ(Put(layer, 1, Blocks(1, 2), Path::Direct), Ok);
  codec.refuse = true;
  EXPECT_EQ(Put(layer, 3, Blocks(1, 3)), WriteFailed);
  EXPECT_TRUE(medium.bytes == blank);

  // Dropping the extra reference lets the waiting writes go on in their order.
  codec.held->Release();
  EXPECT_EQ(Put(layer, 2, Blocks(1, 4)), Ok);
  EXPECT_TRUE(Get(layer, 0, 3) == Blocks(2, 1).substr(0, 2048) + Blocks(1, 2) + Blocks(1, 4));
  // The medium holds the inverted bytes; reading through the layer inverts them a second time and
  // restores them.
  EXPECT_FALSE(Get(medium, 2, 1) == Blocks(1, 4));
  EXPECT_TRUE(Get(medium, 3, 1) == blank.substr(0, 2048));
  codec.refuse = true;
  EXPECT_FALSE(Get(layer, 0, 1));
}

}  // namespace
}  // namespace vorx::test
