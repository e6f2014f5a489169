/*
 * Runs the pseudo-overwrite of a simulated BD-R through the track manager in space_ and the block
 * access in access_, and checks what each step costs in blocks. A recorded cluster of 32 blocks is
 * not changed in place: a rewrite takes a fresh cluster from the free end of a track. Tests
 * allocate or mark blocks through space_, put data through access_, and then compare the layout,
 * the holes and the free count. The long test mixes these steps at random under injected faults,
 * the others trace fixed numbers.
 */
#include "tests/fsaccess/blockaccess/block_fixture.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

using namespace bdr_track_kind;
using Range = std::pair<uint64_t, uint64_t>;  // first block and count
using Ranges = std::vector<Range>;

// Start has to run first in each test, because space_ is null until the disc is inserted and
// opened.
class PseudoOverwriteTest : public DriveBlocksTest {
 protected:
  void Start(size_t blocks) {
    Insert("bd-r-pow:" + std::to_string(blocks));
    Reopen();
    ASSERT_EQ(space_->SetReservation(0, 0, 32, 32, 0), Ok);
  }
  // space_ is fetched anew here because it comes from the access that Open replaces.
  void Reopen() {
    Open();
    space_ = Find<IVorxBAExtBDRPOWTracksManager>().GetTracksManager();
  }

  std::vector<IBDR_OpenTrack*> Tracks(uint32_t kinds) {
    VorxArray<IBDR_OpenTrack*> tracks;
    space_->GetOpenTracks(&tracks, kinds);
    return tracks.items;
  }
  Ranges Layout(uint32_t kinds) {
    Ranges ranges;
    for (auto* track : Tracks(kinds)) ranges.emplace_back(track->GetStart(), track->GetLength());
    return ranges;
  }
  // With holes set, the answer is the freed gaps below the allocation mark; without it, the free
  // run from the mark to the end of the track. The extents are copied before FreeExtentList gives
  // the list back.
  Ranges FreeData(bool holes) {
    BDR_ExtentList list{};
    uint64_t total = 0;
    EXPECT_EQ(space_->GetDataExtents(&list, &total, holes), Ok);
    Ranges ranges;
    for (const BDR_Extent& extent : std::span(list.items, list.count))
      ranges.emplace_back(extent.first_block, extent.block_count);
    space_->FreeExtentList(&list);
    return ranges;
  }
  FSResult Free(uint64_t first, uint64_t count) {
    VorxArray<BDR_Extent> extents({{1, 0, first, count}});
    return space_->FreeExtents(&extents);
  }
  FSResult Use(uint64_t first, uint64_t count) {
    VorxArray<BDR_Extent> extents({{1, 0, first, count}});
    return space_->MarkExtentsUsed(&extents);
  }

  IBDRPOWTracksManager* space_ = nullptr;
};

TEST_F(PseudoOverwriteTest, SpaceIsReservedWrittenOutOfOrderRewrittenAndClosed) {
  constexpr size_t kBlocks = 40000;
  Start(kBlocks);
  ASSERT_EQ(space_->ReserveSpecialTracks(64, 64), Ok);
  Model model(std::string(kBlocks * 2048, 0), 2048);
  Ranges unwritten, written;
  // The model takes the new content first, so each retry puts the same data. ASSERT_TRUE leaves
  // only this lambda, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
  const auto write = [&](Range range) {
    const std::string data = model.Change(range.first, range.second);
    ASSERT_TRUE(model.Retry([&] { return Put(*access_, range.first, data) == Ok; }))
        << range.first << Errors();
  };

  for (int step = 0; step < 900; ++step) {
    SCOPED_TRACE(step);
    // Each stretch of 50 steps gets one new fault that lets a random number of commands, 0 to 7,
    // pass first.
    if (step % 50 == 0) {
      drive_.ClearFaults();
      drive_.Inject({.skip = model.Below(8)});
    }
    const uint32_t choice = model.Below(20);
    if (choice < 9 || unwritten.empty()) {  // mostly data
      const auto tracks = Tracks(model.Below(8) ? kData : kAny);
      IBDR_OpenTrack& track = *tracks[model.Below(tracks.size())];
      // The mark is read before AllocateBlocks moves it. A track may have too little left for the
      // request; then nothing is noted as unwritten.
      const Range range(track.GetAllocationMark(), 1 + model.Below(70));
      if (space_->AllocateBlocks(track.GetNumber(), range.second) == Ok) unwritten.push_back(range);
    } else if (choice < 17 || written.empty()) {
      // Swapping a random range to the back makes its removal cheap and writes the ranges in
      // another order than they were allocated.
      std::swap(unwritten[model.Below(unwritten.size())], unwritten.back());
      const auto [first, count] = unwritten.back();
      unwritten.pop_back();
      ASSERT_NO_FATAL_FAILURE(write({first, count}));
      // A freed range enters neither list, since its content may no longer be expected on the
      // disc.
      if (choice == 9) {
        ASSERT_EQ(Free(first, count), Ok);
      } else {
        written.emplace_back(first, count);
      }
    } else if (const Range range = written[model.Below(written.size())]; choice < 19) {
      ASSERT_NO_FATAL_FAILURE(write(range));
    } else {
      const Path path = step > 700 ? Path::Direct : Path::Cached;  // at first the cache fills
      std::optional<std::string> found;
      model.Retry(
          [&] { return (found = Get(*access_, range.first, range.second, path)).has_value(); });
      ASSERT_TRUE(found == model.At(range.first, range.second));
    }
    if (step == 800) {
      ASSERT_EQ(space_->ReleaseSpecialSpace(64, 0, 0), Ok);
    }
  }

  drive_.ClearFaults();
  drive_.Inject({});
  // This put succeeds although a fault is waiting; the failure first shows in CloseAllTracks,
  // which must then leave the tracks open so that the second call can finish.
  EXPECT_EQ(Put(*access_, written[0].first, model.Change(written[0].first, 1)), Ok);
  EXPECT_EQ(space_->CloseAllTracks(), WriteFailed) << "nothing is closed over unwritten data";
  ASSERT_EQ(space_->CloseAllTracks(), Ok);
  EXPECT_EQ(space_->GetOpenTrackCount(), 0u);
  // The disc is read back through a new access, so nothing can come from the old cache. space_ is
  // not refreshed here and is not used below.
  Open(VORX_BLOCKS_READ_ONLY);
  for (const auto& [first, count] : written) {
    ASSERT_TRUE(Get(*access_, first, count) == model.At(first, count)) << first;
  }
}

TEST_F(PseudoOverwriteTest, SpecialTracksAreCutOutGivenBackAndReplaced) {
  Start(10240);
  EXPECT_EQ(space_->SetReservation(1, 1, 32, 32, 0), OutOfRange);
  EXPECT_EQ(space_->SetReservation(0, 0, 48, 32, 0), OutOfRange);
  EXPECT_EQ(space_->SetReservation(2, 0, 32, 32, 0), OutOfRange);
  // 6000 + 6000 blocks do not fit in 10240.
  EXPECT_EQ(space_->ReserveSpecialTracks(6000, 6000), NotSupported);
  EXPECT_EQ(space_->ReserveSpecialTracks(kNoBlock, 0), NotSupported);

  ASSERT_EQ(space_->ReserveSpecialTracks(64, 64), Ok);
  // The special tracks lie at the two ends: 9312 + 928 = 10240, which leaves 1024 to 9312 for
  // data.
  EXPECT_EQ(Layout(kFirstSpecial), (Ranges{{0, 1024}}));
  EXPECT_EQ(Layout(kSecondSpecial), (Ranges{{9312, 928}}));

  EXPECT_EQ(space_->ReleaseSpecialSpace(2000, 0, 0), NotSupported);
  // The first special track shrinks to blocks 0 to 127, and the 896 blocks cut from it become a
  // data track of their own.
  ASSERT_EQ(space_->ReleaseSpecialSpace(500, 0, 0), Ok);
  EXPECT_EQ(Layout(kData), (Ranges{{128, 896}, {1024, 8288}}));

  // The replaced track is closed by the next flush that can.
  EXPECT_EQ(Put(*access_, 0, Blocks(3)), Ok);
  // 128 blocks are too few for 1000, so a new track is cut from the data at 1024, while the old
  // one stays listed until it is closed.
  ASSERT_EQ(space_->ReserveSpecialTracks(1000, 0), Ok);
  EXPECT_EQ(Layout(kFirstSpecial), (Ranges{{0, 128}, {1024, 1056}}));
  drive_.Inject({.opcode = Opcode::CloseTrackSession});
  EXPECT_EQ(access_->Flush(), NotAvailable);
  EXPECT_EQ(access_->Flush(), Ok);
  EXPECT_EQ(Layout(kFirstSpecial), (Ranges{{1024, 1056}}));
  EXPECT_EQ(space_->CloseTrack(1), OutOfRange);

  // After a reopen the tracks come back without their kinds, so the same starts and lengths are
  // looked up as unassigned.
  const Ranges open = Layout(kAny);
  Reopen();
  EXPECT_EQ(Layout(kUnassigned), open) << "the drive agrees";
  EXPECT_TRUE(Get(*access_, 0, 3) == Blocks(3));
}

TEST_F(PseudoOverwriteTest, FreedBlocksBecomeHolesAndAreNotWritten) {
  Start(1024);
  EXPECT_EQ(space_->AllocateBlocks(1, 1025), OutOfRange);
  // Marking has to begin at the allocation mark, here 0. The put at 101 fails likewise, as the
  // mark is then 100.
  EXPECT_EQ(Use(1, 10), OutOfRange);
  EXPECT_EQ(Use(0, 100), Ok);
  EXPECT_EQ(Put(*access_, 101, Blocks(1)), OutOfRange);
  EXPECT_EQ(Put(*access_, 100, Blocks(28)), Ok);
  for (const auto& [first, count] : Ranges{{10, 10}, {30, 10}, {20, 10}, {50, 10}})
    Free(first, count);
  // The frees left holes 10 to 39 and 50 to 59; taking 15 to 19 out splits the first one.
  EXPECT_EQ(Use(15, 5), Ok);
  EXPECT_EQ(FreeData(true), (Ranges{{10, 5}, {20, 20}, {50, 10}}));
  EXPECT_EQ(Put(*access_, 0, Blocks(35)), Ok);
  // Blocks 60 to 127 join the hole at 50 and reach the mark, so the mark falls back to 50 and 1024
  // - 50 = 974 blocks are free.
  Free(60, 500);  // far beyond the mark
  EXPECT_EQ(FreeData(true), (Ranges{{35, 5}}));
  EXPECT_EQ(FreeData(false), (Ranges{{50, 974}}));
  // The 50 used blocks fill two clusters on the disc: 1024 - 64 = 960.
  EXPECT_EQ(access_->Flush(), Ok);
  EXPECT_EQ(space_->GetFreeBlocks(nullptr), 960u);

  // A rewrite is paid for in advance, and refunded when its blocks are freed.
  EXPECT_EQ(Put(*access_, 30, Blocks(4, 2)), Ok);
  EXPECT_EQ(space_->GetFreeBlocks(nullptr), 896u);
  Free(32, 2);
  EXPECT_EQ(space_->GetFreeBlocks(nullptr), 928u);
  EXPECT_EQ(access_->Flush(), Ok);
  EXPECT_EQ(FreeData(false), (Ranges{{96, 928}}));
  EXPECT_EQ(space_->SetReservation(0, 0, 32, 32, 2000), Ok);
  EXPECT_EQ(space_->GetFreeBlocks(nullptr), 0u);
}

// 8000 - 7040 = 960: had any cluster been written twice on its way through the cache, fewer blocks
// would remain.
TEST_F(PseudoOverwriteTest, AWriteLargerThanTheCacheCostsOnlyItsBlocks) {
  Start(8000);
  EXPECT_EQ(Put(*access_, 0, std::string(7040 * 2048, 'x')), Ok);
  EXPECT_EQ(space_->GetFreeBlocks(nullptr), 960u);
}

TEST_F(PseudoOverwriteTest, DirectWritesKeepTheOrderOfTheTrack) {
  Start(1024);
  ASSERT_EQ(space_->AllocateBlocks(1, 128), Ok);
  // Direct writes must start on a cluster boundary, which 5 is not.
  EXPECT_EQ(Put(*access_, 5, Blocks(32), Path::Direct), OutOfRange);
  EXPECT_EQ(Put(*access_, 64, Blocks(32), Path::Direct), OutOfRange) << "the blocks before it";
  EXPECT_EQ(Put(*access_, 0, Blocks(64, 1)), Ok);
  EXPECT_EQ(Put(*access_, 64, Blocks(32, 2), Path::Direct), Ok);
  EXPECT_EQ(Put(*access_, 96, Blocks(1, 3)), Ok);
  // The track now ends at 256 + 32 = 288, and the rewrite of blocks 32 to 63 adds one cluster,
  // hence 320.
  EXPECT_EQ(Put(*access_, 256, Blocks(32, 4), Path::Direct), Ok);  // behind a gap
  EXPECT_EQ(Put(*access_, 32, Blocks(32, 5), Path::Direct), Ok);
  EXPECT_EQ(access_->Flush(), Ok);
  EXPECT_EQ(FreeData(false), (Ranges{{320, 704}})) << "only one cluster was rewritten";
  EXPECT_TRUE(Holds(32, Blocks(32, 5) + Blocks(32, 2) + Blocks(1, 3)));
  EXPECT_TRUE(Holds(256, Blocks(32, 4)));

  // New blocks come first in ascending order, because the track is written in sequence; block 0 is
  // recorded already and its rewrite goes last.
  VorxArray<BDR_WriteRecord> records({{.block = 0}, {.block = 352}, {.block = 320}});
  Find<IVorxBAExtBDRPOWTracksManager>().GetUdfHelper()->OrderForWriting(&records);
  EXPECT_TRUE(std::ranges::equal(records.items, std::vector<uint64_t>{320, 352, 0}, {},
                                 &BDR_WriteRecord::block));
}

}  // namespace
}  // namespace vorx::test
