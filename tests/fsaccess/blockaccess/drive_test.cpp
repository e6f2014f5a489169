/*
 * Runs block accesses against simulated discs and checks the data, the errors reported and the
 * commands that reach the drive. Most tests insert a medium, open an access, write through the
 * cached or direct path, and compare the result with a model or with the disc itself. Faults are
 * injected between these steps to see when a failure is told, and that pending data survives it.
 * Others cover appending, fragments, sessions, formatting and what is said about a disc.
 * References got from an access are fetched anew after each reopening.
 */
#include "fsaccess/blockaccess/drive/session_step.h"
#include "tests/fsaccess/blockaccess/block_fixture.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

using Type = VorxMediumTypeSpecifier;
using Feature = VorxMediumFeatureSpecifier;

// The parameter is the name of a medium; the test adds its size in blocks.
class RewritableTest : public DriveBlocksTest, public testing::WithParamInterface<std::string> {};

TEST_P(RewritableTest, RandomWritesMatchAModelThoughSomeFailAtFirst) {
  constexpr size_t kBlocks = 230 * 32;  // more than the cache holds
  // Media whose name ends in "formatted" start with random content, the others blank. For the
  // blank ones the model is all zeros and takes its size from the track, which need not equal the
  // size asked for.
  const bool has_content = GetParam().ends_with("formatted");
  Insert(GetParam() + ":" + std::to_string(kBlocks), has_content ? Blocks(kBlocks) : "");
  const size_t blocks = Open().GetTrackInfo(0)->block_count;
  Model model(has_content ? Blocks(kBlocks) : std::string(blocks * 2048, 0), 2048);

  int step = 0;
  model.Exercise(*access_, 1200, [&] {
    // One fault every 30 steps, 40 in all. Clearing first removes one that has not struck yet, so
    // faults cannot pile up and use up the five attempts of Retry.
    if (++step % 30 != 0) return;
    drive_.ClearFaults();
    drive_.Inject({.skip = model.Below(3)});
  });
  // Without this the test could pass although no fault ever reached the access.
  EXPECT_GT(model.failures, 2);
  EXPECT_TRUE(Holds(0, model.bytes));
}

INSTANTIATE_TEST_SUITE_P(Media, RewritableTest,
                         testing::Values("dvd+rw", "dvd+rw-formatted", "dvd-ram",
                                         "dvd-rw-formatted", "bd-re", "bd-re-formatted"));

TEST_F(DriveBlocksTest, PartsOfAUnitWaitUntilSomethingElseHappens) {
  Model model(Blocks(256), 2048);
  Insert("dvd-rw-formatted:256", model.bytes);
  auto& disc = Open();
  const auto put = [&](size_t first, size_t count) {
    return Put(disc, first, model.Change(first, count), Path::Direct);
  };

  // The very first write is shorter than a unit.
  EXPECT_EQ(put(21, 3), Ok);
  // Blocks 21 to 23 are part of the unit 16 to 31, so they are staged and no write command goes
  // out. The read that follows must show them all the same, among the old blocks around them.
  EXPECT_EQ(drive_.CommandCount(Opcode::Write10), 0u);
  EXPECT_TRUE(Get(disc, 16, 16) == model.At(16, 16));

  // A whole unit replaces its staged start; the rest of 40 blocks is staged.
  EXPECT_EQ(put(64, 3), Ok);
  EXPECT_EQ(put(64, 40), Ok);
  EXPECT_EQ(drive_.CommandCount(Opcode::Write10), 2u);

  // Blocks 64 to 103 were written: 64 to 95 are two whole units, and 96 to 103 are the staged rest
  // that this fault hits at the flush.
  drive_.FailWrite(96);
  EXPECT_EQ(disc.Flush(), WriteFailed);
  EXPECT_NE(Errors(), "");
  // The failed flush must keep its data. This one writes it again, and the comparison with the
  // whole model at the end proves that it arrived.
  EXPECT_EQ(disc.Flush(), Ok);

  // Staged on purpose and not flushed, so that releasing the access has to write it before it
  // gives up the tray and burn locks.
  EXPECT_EQ(put(250, 2), Ok);
  EXPECT_TRUE(driver().GetProperty(DriveProperty::TrayLocked));
  EXPECT_TRUE(driver().GetProperty(DriveProperty::BurnLock));
  access_.reset();
  EXPECT_TRUE(Holds(0, model.bytes));
  EXPECT_FALSE(driver().GetProperty(DriveProperty::TrayLocked));
  EXPECT_FALSE(driver().GetProperty(DriveProperty::BurnLock));
}

TEST_F(DriveBlocksTest, FlushTellsWhatTheDriveLostWhoeverHeardItFirst) {
  Insert("dvd-rw-formatted:256", Blocks(256));
  auto& disc = Open();
  // Each question makes the access deal with the drive before Flush is called. Their own results
  // are ignored; what matters is that the failure is not used up by them.
  const std::function<void()> questions[] = {
      [&] { Get(disc, 200, 1); },
      [&] { Get(disc, 200, 1, Path::Direct); },
      [&] { Find<IVorxBAExtFragmentReservation>().CountOpenFragments(); },
  };
  for (const auto& ask : questions) {
    SCOPED_TRACE(&ask - questions);
    // A whole unit goes to the drive at once and succeeds, so the loss can first appear when the
    // drive is told to empty its own cache.
    ASSERT_EQ(Put(disc, 128, Blocks(16), Path::Direct), Ok);
    drive_.Inject({.opcode = Opcode::SynchronizeCache});
    ask();
    EXPECT_EQ(disc.Flush(), WriteFailed);
    // The loss is told once; a second flush has nothing left to report.
    EXPECT_EQ(disc.Flush(), Ok);
  }
}

TEST_F(DriveBlocksTest, BlocksThatCannotBeWrittenLeaveTheOthersUsable) {
  Model model(Blocks(256), 2048);
  Insert("bd-re-formatted:256", model.bytes);
  auto& disc = Open();
  EXPECT_EQ(Put(disc, 3, model.Change(3, 1)), Ok);
  EXPECT_EQ(Put(disc, 256, Blocks(1)), WriteFailed) << "behind the end";
  // The refused write behind the end must leave nothing pending, or this flush would fail as well.
  EXPECT_EQ(disc.Flush(), Ok);

  for (const Path path : {Path::Cached, Path::Direct}) {
    // So many repetitions outlast any retries within the loop, so the unit with block 64 stays
    // unwritable until the faults are cleared.
    drive_.Inject({.block = 64, .times = 100});
    // Succeeds because the block just waits in memory; the trouble shows when its unit has to be
    // written.
    EXPECT_EQ(Put(disc, 70, model.Change(70, 1), path), Ok);
    // Blocks 60 to 70 include the pending one, so a direct read would return old data if it did
    // not fail. Blocks 0 to 63 have nothing pending and stay readable.
    EXPECT_FALSE(Get(disc, 60, 11, Path::Direct));
    EXPECT_TRUE(Get(disc, 0, 64, Path::Direct) == model.At(0, 64));
    EXPECT_EQ(disc.Flush(), WriteFailed);
    drive_.ClearFaults();
    // The data outlived the failed flush and is written now, which the final comparison confirms.
    EXPECT_EQ(disc.Flush(), Ok);
  }
  EXPECT_TRUE(Holds(0, model.bytes));
}

TEST_F(DriveBlocksTest, ModesFollowTheDrive) {
  Insert("dvd+rw-formatted:256");
  EXPECT_EQ(VorxGetSupportedAccessModesForDevice(device_), 1u);
  EXPECT_EQ(VorxGetSupportedAccessModesForDevice(nullptr), 0u);
  for (const int32_t mode : {-1, 2, 3, 4}) {
    EXPECT_FALSE(VorxCreateBlockWriterInterface(device_, mode));
  }
  EXPECT_FALSE(VorxCreateBlockReaderInterface(device_, 2));
  EXPECT_FALSE(VorxCreateBlockReaderInterface(nullptr, 0));
  access_.reset(VorxCreateBlockReaderInterface(device_, 1));
  // A reader still offers Write, but refuses it with an error.
  EXPECT_EQ(Put(*access_, 0, Blocks(1)), WriteFailed);

  for (const char* medium : {"empty", "dvd+r", "cd-r"}) {  // no tracks
    Insert(medium);
    EXPECT_EQ(Open(VORX_BLOCKS_READ_ONLY).GetTrackCount(), 0);
    EXPECT_FALSE(access_->GetTrackInfo(0));
    EXPECT_FALSE(Get(*access_, 0, 1));
  }
  // The cd-r from the last pass of the loop is still in the drive; here a writer can be opened,
  // and it is the write that fails.
  EXPECT_EQ(Put(Open(), 0, Blocks(1)), WriteFailed) << "a CD takes no packets";
}

TEST_F(DriveBlocksTest, ADriveThatOnlyReadsGivesNoWriter) {
  // Set before the first Insert, which opens the device, so the driver meets the drive with this
  // trait from the start.
  drive_.SetTraits({.can_write = false});
  const Model model(Blocks(300), 2048);
  Insert("cd-rom", model.bytes);
  EXPECT_EQ(VorxGetSupportedAccessModesForDevice(device_), 0u);
  EXPECT_FALSE(VorxCreateBlockWriterInterface(device_, VORX_BLOCKS_WRITE));

  auto& disc = Open(VORX_BLOCKS_READ_ONLY);
  EXPECT_TRUE(Get(disc, 0, 300, Path::Direct) == model.bytes);
  EXPECT_TRUE(Get(disc, 295, 5) == model.At(295, 5));
  EXPECT_FALSE(Get(disc, 295, 6));
  // Cut to 32 bits this block number would be 0, and the read would wrongly succeed.
  EXPECT_FALSE(Get(disc, uint64_t{1} << 32, 1, Path::Direct)) << "that is not block 0";

  drive_.FailReads(70);
  std::string buffer(100 * 2048, 0);
  uint64_t done = 0;
  EXPECT_EQ(disc.ReadDirect(buffer.data(), 0, 100, &done), ReadFailed);
  // The transfer that contains block 70 begins at 64. Blocks 64 to 69 are not counted although
  // they precede the bad one, and the error text names the start of that transfer.
  EXPECT_EQ(done, 64u);
  EXPECT_EQ(GetLatestErrorDescription(true), u"Error during reading the sector: 64");
}

TEST_F(DriveBlocksTest, FragmentsAreReservedFilledLaterAndClosed) {
  for (const char* medium : {"dvd+r:4096", "dvd-r:4096"}) {
    SCOPED_TRACE(medium);
    Insert(medium);
    auto& disc = Open();
    auto& fragments = Find<IVorxBAExtFragmentReservation>();
    uint64_t head = kNoBlock;
    // Sets 64 blocks aside at the head to be filled later; the next writable block then lies
    // behind them.
    ASSERT_EQ(fragments.ReserveFragment(64, 0, &head), Ok);
    const uint64_t body = Find<IVorxBAExtBlankAreaControl>().GetNextWritableBlock();
    ASSERT_GE(body, head + 64);
    // Reserved blocks hold no data yet, so reading them fails instead of giving zeros.
    EXPECT_FALSE(Get(disc, head, 1));

    // The body is written before the head, which is what the reservation is for. 19 blocks are one
    // unit of 16 and three more, and these three wait until the fragment is closed.
    EXPECT_EQ(Put(disc, body, Blocks(40, 1), Path::Direct), Ok);
    EXPECT_EQ(Put(disc, head, Blocks(19, 2), Path::Direct), Ok);  // closing writes the last three
    EXPECT_EQ(fragments.CountOpenFragments(), 1);
    // A fragment is named by its first block, not by just any block within it.
    EXPECT_EQ(fragments.CloseFragment(head + 1), WriteFailed);
    EXPECT_EQ(fragments.CloseFragment(head), Ok);
    EXPECT_TRUE(Get(disc, head, 19, Path::Direct) == Blocks(19, 2));
    const VorxPtr<IFragmentInfoSet> set(fragments.GetFragments());
    ASSERT_EQ(set->GetCount(), 2);
    // The end is the block after the last one: a fragment of 64 that starts at head ends at head +
    // 64, although 19 blocks were written.
    EXPECT_EQ(set->GetAt(0)->end_block, head + 64);
    EXPECT_EQ(set->GetAt(1)->first_block, body);

    EXPECT_EQ(fragments.CloseSessionAndFragments(VorxCloseMode::DiscPadded), Ok) << Errors();
    EXPECT_TRUE(drive_.State().disc.finalized);
    // Opening anew drops the old access and its cache, so the data has to come from the finished
    // disc.
    EXPECT_TRUE(Get(Open(VORX_BLOCKS_READ_ONLY), body, 40) == Blocks(40, 1));
  }
}

TEST_F(DriveBlocksTest, ADvdPlusRIsAppendedToThroughTheCache) {
  constexpr size_t kBlocks = 16384;
  Insert("dvd+r:" + std::to_string(kBlocks));
  Model model(std::string(kBlocks * 2048, 0), 2048);
  uint64_t next = 0;
  // The first pass closes a session and leaves the disc open for the second, which appends behind
  // it and then finalizes it.
  for (const VorxCloseMode ending : {VorxCloseMode::Session, VorxCloseMode::Disc}) {
    auto& disc = Open();
    auto& recording = Find<IVorxBAExtIncrementalRecording>();
    ASSERT_TRUE(recording.Start());
    EXPECT_FALSE(recording.SetTrackEnd(kBlocks + 1));
    ASSERT_TRUE(recording.AdjustWritePosition(&next));
    // The position may have moved past the end of the last session, so each pass compares from its
    // own start. The blocks skipped in between are not checked.
    const uint64_t start = next;
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(step);
      const Path path = step > 300 ? model.AnyPath() : Path::Cached;  // at first the cache fills
      // 1 to 24 blocks, so most writes end within a unit that the next one has to continue. 400
      // steps average about 5000 blocks a pass, and both passes fit on the disc.
      const size_t count = 1 + model.Below(24);
      ASSERT_TRUE(recording.AdjustWritePosition(&next));
      ASSERT_EQ(Put(disc, next, model.Change(next, count), path), Ok) << Errors();
      next += count;
      // This keeps an early unit in the cache longer than those behind it.
      const uint64_t probe = step <= 300 ? start : start + model.Below(next - start);
      ASSERT_TRUE(Get(disc, probe, 1, path) == model.At(probe, 1));
    }
    ASSERT_EQ(Find<IVorxBAExtSessionControl>().CloseSession(ending), Ok);
    EXPECT_EQ(drive_.State().disc.finalized, ending == VorxCloseMode::Disc);
    EXPECT_TRUE(Holds(start, model.At(start, next - start)));
  }
}

TEST_F(DriveBlocksTest, AppendingContinuesAnEvictedUnitAndFollowsANewSession) {
  constexpr uint64_t kUnit = 16, kRecorded = 200 * kUnit;  // as much as the cache holds
  Insert("dvd+r:16384");
  // The access that records this is released by the next Open, so the second one starts with an
  // empty cache and a recorded disc.
  ASSERT_EQ(Put(Open(), 0, std::string(kRecorded * 2048, 'x')), Ok);
  auto& disc = Open();
  auto& recording = Find<IVorxBAExtIncrementalRecording>();
  ASSERT_TRUE(recording.Start());
  uint64_t next = 0;
  const auto append = [&](const std::string& data) {
    ASSERT_TRUE(recording.AdjustWritePosition(&next));
    ASSERT_EQ(Put(disc, next, data), Ok);
    next += data.size() / 2048;
  };

  // Five blocks fill part of a unit of 16, starting at block 3200.
  append(Blocks(5, 1));
  ASSERT_TRUE(Get(disc, 0, kRecorded));  // the last unit of this evicts the five
  // The three must land at 3205, directly behind the five, although their unit has left the cache;
  // the comparison of eight blocks in a row shows it.
  append(Blocks(3, 2));
  ASSERT_EQ(disc.Flush(), Ok);
  EXPECT_TRUE(Holds(kRecorded, Blocks(5, 1) + Blocks(3, 2)));

  // Takes a position before the session is closed. It is out of date afterwards, and append has to
  // be given the new one.
  ASSERT_TRUE(recording.AdjustWritePosition(&next));
  ASSERT_EQ(Find<IVorxBAExtSessionControl>().CloseSession(VorxCloseMode::Session), Ok);
  append(Blocks(1, 3));
  EXPECT_EQ(disc.Flush(), Ok);
  EXPECT_TRUE(Holds(next - 1, Blocks(1, 3)));
}

TEST_F(DriveBlocksTest, ADvdPlusRwIsFormattedInTheBackground) {
  using Format = IVorxBAExtDVDPRWFormat;
  Insert("dvd+rw:4096");
  Open();
  // Looks the extension up and asks again for each check, as the state changes with every command.
  const auto state = [&] {
    Format::State found{};
    EXPECT_TRUE(Find<Format>().GetFormatState(&found, nullptr));
    return found;
  };
  EXPECT_EQ(state(), Format::State::Unformatted);
  EXPECT_TRUE(Find<Format>().Format(Format::Step{9}));
  EXPECT_EQ(state(), Format::State::Running);
  // Suspending keeps what has been formatted so far: the state becomes Suspended and not
  // Unformatted again.
  EXPECT_TRUE(Find<Format>().Format(Format::Step::Suspend));
  EXPECT_EQ(state(), Format::State::Suspended);
}

TEST_F(DriveBlocksTest, TasksReportProgressAndFailure) {
  constexpr uint32_t kQuickFormat = 0x15;
  Insert("dvd-rw:4096");
  EXPECT_EQ(CloseSessionPerformStep(driver(), TaskKind::Format, kQuickFormat), DriveError::Ok);
  EXPECT_TRUE(drive_.State().disc.is_overwritable());

  Insert("dvd+r:4096");
  EXPECT_EQ(Put(Open(), 0, Blocks(16)), Ok);
  // Ends the access first, so its pending blocks are written and the tray lock checked below can
  // come from the step alone.
  access_.reset();
  drive_.Inject({.opcode = Opcode::CloseTrackSession});
  EXPECT_EQ(CloseSessionPerformStep(driver(), TaskKind::CloseTrack, 1), DriveError::WriteError);
  EXPECT_EQ(ERRGetAllErrors().back().GetErrorFile(), u"SessionUtils");
  // A failed step must release the tray too, or the disc could not be taken out.
  EXPECT_FALSE(driver().GetProperty(DriveProperty::TrayLocked));

  struct : CDummyUnspecProgress {
    // The comma operator stores the value and then yields false, with which the task carries on to
    // its end.
    bool SetProgress(uint32_t done, uint32_t) override { return seen.push_back(done), false; }
    std::vector<uint32_t> seen;
  } progress;
  CTaskActionArray tasks{
      {{.kind = TaskKind::CloseDisc, .driver = &driver()}}, std::chrono::seconds(1), &progress};
  // Forty answers of BecomingReady must be treated as waiting, not as failure, and progress is to
  // be reported meanwhile without going backwards.
  drive_.Inject({.opcode = Opcode::CloseTrackSession, .sense = Sense::BecomingReady, .times = 40});
  ExecuteActions(tasks);
  EXPECT_TRUE(drive_.State().disc.finalized);
  ASSERT_GT(progress.seen.size(), 1u);
  EXPECT_TRUE(std::ranges::is_sorted(progress.seen));
  EXPECT_EQ(progress.seen.back(), 100u);
}

TEST_F(DriveBlocksTest, TellsWhatDiscItIs) {
  using enum VorxMediumFeatureSpecifier;
  const std::tuple<const char*, Type, std::vector<Feature>, uint32_t> cases[] = {
      {"cd-r", Type::CdR, {Writable}, 1},
      {"dvd+r-dl", Type::DvdPlusRDualLayer, {Writable}, 2},
      {"dvd-rw", Type::DvdMinusRw, {Writable, Rewritable, SequentialDvdRw}, 1},
      {"bd-re-formatted", Type::BdRe, {Overwritable, Writable, Rewritable}, 1},
      {"dvd-rom:64", Type::DvdRom, {Closed}, 1},
  };
  for (const auto& [medium, type, features, layers] : cases) {
    SCOPED_TRACE(medium);
    Insert(medium);
    Open(VORX_BLOCKS_READ_ONLY);
    VorxMediumSetStorage<Feature> found;
    Find<IVorxBAExtMediumInfo>().GetMediumFeatures(&found);
    // Compares lists, so the order of the features counts as well as their presence.
    EXPECT_EQ(found.items(), features);
    EXPECT_TRUE(Find<IVorxBAExtMediumInfo2>().IsMediumType(type));
    EXPECT_EQ(Find<IVorxBAExtMediumInfo2>().GetMediumAttribute(), layers);
    uint64_t layer0 = 0;
    EXPECT_EQ(Find<IVorxBAExtLayer0Info>().GetLayer0Size(&layer0), Ok);
    // The integer division may drop part of a block when the capacity is not a multiple of the
    // layers, hence the margin of 1.
    EXPECT_NEAR(layer0, Find<IVorxBAExtBlankAreaControl>().GetCapacity() / layers, 1);
  }
  VorxMediumSetStorage<Type> types;
  Find<IVorxBAExtMediumInfo>().ExpandMediumType(Type::AnyCd, &types);
  EXPECT_EQ(types.items(), (std::vector{Type::CdR, Type::CdRw, Type::CdRom}));
}

}  // namespace
}  // namespace vorx::test
