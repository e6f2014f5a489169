/*
 * Records on simulated CD, DVD and BD media and compares three views of the result: what the
 * driver reports, what reads back, and the drive's own state and command counts. Most tests hand
 * whole sessions to Rig::Burn(); the packet tests open a recording themselves and write at
 * addresses of their choice. A Rig keeps its disc between steps, so the order of calls inside a
 * test matters, while no disc is shared between tests. Faults are injected into the drive to see
 * which error comes out and what can still be done with the disc afterwards.
 */
#include "tests/modules/mmc/driver_fixture.h"

namespace vorx::test {
namespace {

using enum DISC_MEDIA_TYPE;
using namespace disc_flag;

// 45 and 33 blocks are multiples of neither 16 nor 32, so both burns end inside a unit and show
// how the driver fills it up.
const std::string kFirst = Blocks(45, 1);
const std::string kSecond = Blocks(33, 2);

TEST(MmcRecording, SequentialMediaTakeTwoSessionsAndThenClose) {
  // The lengths show the padding of 45 blocks: DVD goes up to 48, a multiple of 16, and BD to 64,
  // a multiple of 32. A CD track becomes 302 long, of which 300 count as readable.
  const struct {
    const char* medium;
    DISC_MEDIA_TYPE type;
    int32_t first_length;
    int32_t second_start;
  } cases[] = {
      {"cd-r", CDR, 302, 11702},     {"cd-rw", CDRW, 302, 11702},
      {"dvd-r", DVD_M_R, 48, 93952}, {"dvd-rw", DVD_M_RW, 48, 93952},
      {"dvd+r", DVD_P_R, 48, 2096},  {"dvd+r-dl", DVD_P_R9, 48, 2096},
      {"bd-r", BD_R, 64, 64},        {"bd-r-dl", BD_R_DL, 64, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.medium);
    Rig rig(c.medium);
    const int32_t rewritable = HasAny(c.type, REWRITABLE) ? kRewritable : 0;
    EXPECT_EQ(rig.Property(DriveProperty::DiscFlags), kEmpty | kWritable | rewritable);
    EXPECT_EQ(rig->GetDiscInfo(true)->GetTrackCount(), 0);
    ASSERT_OK(rig.Burn(kFirst, kLeaveOpen));
    EXPECT_EQ(rig.Property(DriveProperty::DiscFlags), kWritable | rewritable);
    EXPECT_EQ(rig.NextAddress(), c.second_start);
    // The default plan closes the disc, unlike kLeaveOpen above, so from here on it must show as
    // complete.
    ASSERT_OK(rig.Burn(kSecond));
    EXPECT_EQ(rig.start, c.second_start);
    EXPECT_TRUE(rig.Holds(0, kFirst) && rig.Holds(c.second_start, kSecond));

    const auto disc = rig->GetDiscInfo(true);
    EXPECT_EQ(disc->GetMediumType(), c.type);
    EXPECT_EQ(disc->GetDiscFlags(), kFixed | rewritable);
    EXPECT_EQ(disc->GetDiscStatus(), DiscStatus::Complete);
    EXPECT_TRUE(disc->GetSessionCount() == 2 && disc->IsOneDataTrackPerSession());
    EXPECT_EQ(disc->GetTrackLength(0), c.first_length);
    EXPECT_EQ(disc->GetReadableLength(0), HasAny(c.type, CD) ? 300 : c.first_length);
    EXPECT_EQ(disc->GetTrackStart(1), c.second_start);

    DiscCapacity capacity;
    int32_t used = 0;
    EXPECT_OK(rig->GetCapacity(capacity));
    // A closed rewritable disc is no error, since it can be erased. The used blocks are filled in
    // even when DiscClosed is returned.
    EXPECT_EQ(rig->ReadDiscStatus(used), rewritable ? DriveError::Ok : DriveError::DiscClosed);
    EXPECT_EQ(used, capacity.usable);
    EXPECT_EQ(static_cast<uint32_t>(capacity.total), rig.drive.State().disc.capacity);
    // Even a rewritable disc takes no more until it is erased.
    EXPECT_EQ(rig.Burn(kFirst), DriveError::DiscFull);
  }
}

TEST(MmcRecording, OverwritableMediaAreFormattedWrittenContinuedAndErased) {
  for (const std::string medium :
       {"dvd+rw", "dvd+rw-formatted", "dvd-rw-formatted", "dvd-ram", "bd-re", "bd-re-dl"}) {
    SCOPED_TRACE(medium);
    Rig rig(medium + ":1280");
    EXPECT_EQ(rig.Property(DriveProperty::DiscFlags), kEmpty | kWritable | kRewritable);
    EXPECT_NE(rig.Property(DriveProperty::VirtualMultisession), 0);
    EXPECT_EQ(rig.Property(DriveProperty::FreeBlocks), 1280);
    ASSERT_OK(rig.Burn(kFirst));
    // A burn must not leave the format running in the background.
    EXPECT_FALSE(rig.drive.State().disc.formatting);
    EXPECT_EQ(rig->GetDiscInfo(true)->GetTrackLength(0), 1280);
    EXPECT_EQ(rig.Property(DriveProperty::NextWritableBlock), 1280);  // nothing may pass for blank

    uint32_t start = 45;  // off every unit boundary
    EXPECT_OK(rig->SetPropertyPtr(DriveProperty::VirtualSessionStart, &start));
    EXPECT_OK(rig->SetProperty(DriveProperty::StreamRecording, 1));
    EXPECT_EQ(rig.NextAddress(), 45);
    ASSERT_OK(rig.Burn(kSecond));
    // Starting at 45 also puts the new session's first 32 blocks at the start of the disc, where a
    // reader looks for the file system. So blocks 0 to 31 are new, 32 to 44 are left of the first
    // burn, and 45 to 77 hold the second.
    EXPECT_TRUE(rig.Holds(0, kSecond.substr(0, 32 * 2048) + kFirst.substr(32 * 2048) + kSecond));

    // Makes the last block differ from zeros, so that it tells the two erasures apart: the quick
    // one leaves it as it is, the full one clears it.
    rig.drive.FlipByte(1279);
    EXPECT_OK(rig->Erase(EraseMode::Quick, kMaxSpeed));
    EXPECT_EQ(rig->GetDiscInfo(true)->GetTrackCount(), 0);
    EXPECT_EQ(rig.NextAddress(), 0);
    EXPECT_FALSE(rig.Holds(1279, std::string(2048, '\0')));
    // Only this medium goes on to the full erasure.
    if (medium != "dvd+rw") continue;
    EXPECT_OK(rig->Erase(EraseMode::Full, kMaxSpeed));
    EXPECT_TRUE(rig.Holds(1279, std::string(2048, '\0')));
  }
}

TEST(MmcRecording, DvdMinusIsWrittenAtOnceOnlyWhereThatKeepsThePlan) {
  const struct {
    const char* medium;
    bool quick_erased;
    SessionPlan plan;
    bool at_once;
  } cases[] = {
      {"dvd-r", false, {.disc_at_once = true}, true},
      {"dvd-r", false, {.disc_at_once = true, .close_disc = false}, false},
      {"dvd-r-dl", false, {.disc_at_once = true}, true},
      {"dvd-r-dl", false, {}, false},
      {"dvd-rw", true, {}, true},
      {"dvd-rw", true, kLeaveOpen, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Rig rig(c.medium);
    // After a quick erasure a DVD-RW is written at once even if the plan does not ask for it,
    // unless the disc is to stay open.
    if (c.quick_erased) {
      ASSERT_OK(rig->Erase(EraseMode::Quick, 0));
    }
    ASSERT_OK(rig.Burn(kFirst, c.plan));
    EXPECT_TRUE(rig.Holds(0, kFirst));
    // The count is compared with a bool: exactly one reservation when written at once, none
    // otherwise.
    EXPECT_EQ(rig.drive.CommandCount(Opcode::ReserveTrack), c.at_once);
    // Writing at once would close the disc, so a plan that leaves it open has to win over
    // disc_at_once.
    EXPECT_EQ(rig.drive.State().disc.finalized, c.plan.close_disc);
  }
}

TEST(MmcRecording, Mode2TracksShareASession) {
  Rig rig("cd-r");
  const std::string raw = RandomBytes(2336 * 31);  // more than one command carries
  ASSERT_OK(rig->BeginSession(
      {.tracks = {{TRM_DATA_MODE2_FORM1_NOSUB, 150, 45}, {TRM_DATA_MODE2_2336, 150, 31}}}));
  int32_t start = 0;
  for (const std::string* data : {&kFirst, &raw}) {
    ASSERT_OK(rig->BeginTrack(data == &raw, start));
    // A write off the expected address and an early end are both turned down without harm to the
    // track: the full write right after them still succeeds.
    EXPECT_EQ(rig->WriteSectors(data->data(), start + 1, 1), DriveError::InvalidWriteAddress);
    EXPECT_EQ(rig->EndTrack(), DriveError::InvalidParameter);
    ASSERT_OK(rig->WriteSectors(data->data(), start, data == &raw ? 31 : 45));
    ASSERT_OK(rig->EndTrack());
  }
  ASSERT_OK(rig->EndSession());
  const auto disc = rig->GetDiscInfo(true);
  EXPECT_TRUE(disc->IsMode2OnlyLayout());
  EXPECT_EQ(disc->GetSessionDiscType(1), DISC_TOC_TYPE::CdRomXa);
  // Track 1 is padded from 45 to 302 blocks and a pause of 150 follows, hence 452. Block 30 is the
  // last of the track, and its user data lie behind 8 bytes of sub-header.
  EXPECT_TRUE(rig.Holds(452 + 30, raw.substr(30 * 2336 + 8, 2048)));

  std::string sector(2352, '\0');
  ASSERT_OK(rig->SelectReadMode(TRM_DATA_RAW_MODE2));
  ASSERT_OK(rig->ReadSectors(sector.data(), 0, 1));
  // The header of block 0: minute 0, second 2, frame 0, then mode 2. User data begin at 24, after
  // 12 bytes of sync, 4 of header and 8 of sub-header.
  EXPECT_EQ(sector.substr(12, 4), std::string("\0\2\0\2", 4));
  EXPECT_TRUE(sector.substr(24, 2048) == kFirst.substr(0, 2048));
}

TEST(MmcRecording, SimulationNeverRecords) {
  const struct {
    const char* medium;
    DriveTraits traits;
    bool possible;
  } cases[] = {{"cd-r", {}, true},    {"dvd-r", {}, true},
               {"dvd-rw", {}, true},  {"dvd+r", {}, false},
               {"dvd+rw", {}, false}, {"dvd-rw-formatted", {}, false},
               {"bd-r", {}, false},   {"cd-r", {.can_test_write = false}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.medium);
    Rig rig(c.medium, c.traits);
    // Here only asking the drive shows that it cannot test, so its refusal is part of the test.
    rig.expects_refusals = !c.traits.can_test_write;
    EXPECT_EQ(rig.Property(DriveProperty::CanSimulate), c.possible);
    for (const bool at_once : {false, true}) {
      EXPECT_EQ(rig.Burn(kFirst, {.disc_at_once = at_once, .simulate = true}) == DriveError::Ok,
                c.possible);
      EXPECT_TRUE(rig.Property(DriveProperty::DiscFlags) & kEmpty);
    }
    // Where simulation is impossible, no write at all may have been sent, as it would have been a
    // real one. This must be counted before the burn below, which does write.
    EXPECT_EQ(rig.drive.CommandCount(Opcode::Write10) > 0, c.possible);
    ASSERT_OK(rig.Burn(kSecond));
    EXPECT_TRUE(rig.Holds(0, kSecond));
  }
}

TEST(MmcRecording, SequentialRewritablesAreBlanked) {
  for (const char* medium : {"cd-rw", "dvd-rw"}) {
    Rig rig(medium);
    // The burn of the second round also proves that a quickly blanked disc can be recorded again.
    for (const EraseMode mode : {EraseMode::Quick, EraseMode::Full}) {
      ASSERT_OK(rig.Burn(kFirst));
      EXPECT_EQ(rig->IsDiscErasable(), true);
      EXPECT_OK(rig->Erase(mode, kMaxSpeed));
      EXPECT_EQ(rig.Property(DriveProperty::DiscFlags), kEmpty | kWritable | kRewritable);
    }
    EXPECT_GT(rig->GetEraseSeconds(EraseMode::Full, kMaxSpeed),
              10 * rig->GetEraseSeconds(EraseMode::Quick, 0));
  }
  Rig rig("dvd+r");
  EXPECT_EQ(rig->IsDiscErasable(), false);
  EXPECT_EQ(rig.Property(DriveProperty::Erasability), 0);
  EXPECT_EQ(rig->Erase(EraseMode::Quick, 0), DriveError::NotErasable);
}

TEST(MmcRecording, AFailedBurnHidesNothingAndTheNextGetsASessionOfItsOwn) {
  for (const char* medium : {"cd-r", "dvd-r", "dvd+r", "bd-r"}) {
    SCOPED_TRACE(medium);
    Rig rig(medium);
    ASSERT_OK(rig.Burn(kFirst, kLeaveOpen));
    // Block 40 of 45 lies in the sixth piece, so the burn fails after much of its track has been
    // sent.
    rig.drive.FailWrite(rig.NextAddress() + 40);
    EXPECT_EQ(rig.Burn(kFirst, kLeaveOpen), DriveError::WriteError);
    EXPECT_EQ(rig->GetLastError(), DriveError::WriteError);
    EXPECT_EQ(rig->GetDiscInfo(true)->GetDiscStatus(), DiscStatus::SessionOpen);
    mmc::Toc sessions;
    EXPECT_OK(rig->ReadToc(mmc::TocFormat::Sessions, 0, false, sessions));
    // The failed session must not be listed as a session of the disc.
    EXPECT_EQ(sessions.last, 1);

    // The address given now must hold for the next burn, and a simulation in between must not use
    // it up. File systems are built for their start address, so a shift would make their contents
    // unreadable.
    const int32_t promised = rig.NextAddress();
    if (rig.Property(DriveProperty::CanSimulate)) {
      EXPECT_OK(rig.Burn(kSecond, {.simulate = true}));
      EXPECT_EQ(rig.start, promised);
    }
    ASSERT_OK(rig.Burn(kSecond));
    EXPECT_EQ(rig.start, promised);
    EXPECT_TRUE(rig.Holds(promised, kSecond));
    EXPECT_TRUE(rig->GetDiscInfo(true)->IsOneDataTrackPerSession());
  }
}

// The next burn leaves such a track as it is: closing it would show its file system as whole. It
// is left to an explicit close or erase.
TEST(MmcRecording, TheTrackOfADeadProgramIsLeftToAnEraseOrACloseAndItsCacheToTheDisc) {
  for (const char* medium : {"cd-r", "cd-rw", "dvd-r", "dvd-rw", "dvd+r", "bd-r"}) {
    SCOPED_TRACE(medium);
    Rig rig(medium);
    // As if it died: nothing that it wrote of its session is flushed.
    const auto die_while_recording = [&] {
      // The fault lasts until ClearFaults(), so neither the end of the session nor the abort after
      // it can flush the cache.
      rig.drive.Inject({.opcode = Opcode::SynchronizeCache, .times = UINT32_MAX});
      EXPECT_EQ(rig.Burn(kFirst, kLeaveOpen), DriveError::WriteError);
      rig.drive.ClearFaults();
      return rig.drive.State().cache_dirty;
    };
    ASSERT_TRUE(die_while_recording());
    // Counted before the refused burn, to show that it did not close the abandoned track on its
    // own.
    const uint32_t closes = rig.drive.CommandCount(Opcode::CloseTrackSession);
    EXPECT_EQ(rig.Burn(kSecond, kLeaveOpen), DriveError::RecorderCondition);
    EXPECT_EQ(rig.drive.CommandCount(Opcode::CloseTrackSession), closes);
    EXPECT_FALSE(rig.drive.State().disc.tracks[0].closed);

    if (std::string_view(medium).ends_with("rw")) {
      EXPECT_OK(rig->Erase(EraseMode::Quick, kMaxSpeed));
    } else {
      EXPECT_OK(rig->CloseTrackOrSession(CloseFunction::Session, 0));
      EXPECT_TRUE(rig.drive.State().disc.tracks[0].closed);
    }
    const int32_t promised = rig.NextAddress();
    ASSERT_OK(rig.Burn(kSecond, kLeaveOpen));
    EXPECT_EQ(rig.start, promised);
    EXPECT_TRUE(rig.Holds(rig.start, kSecond));

    // This time nothing is closed or erased first: ejecting must work with the abandoned track and
    // the unflushed cache.
    ASSERT_TRUE(die_while_recording());
    EXPECT_OK(rig->Eject(false));
    EXPECT_TRUE(rig.drive.State().tray_open);
  }
}

TEST(MmcRecording, WaitsOutABusyDriveAndReportsWhatElseGoesWrong) {
  const struct {
    Fault fault;
    DriveError error;
  } cases[] = {
      {{Opcode::Write10, Sense::LongWriteInProgress, kAnyBlock, 30}, DriveError::Ok},
      {{Opcode::Write10, Sense::RecoveredWithRetries}, DriveError::Ok},
      {{Opcode::Write10, Sense::LossOfStreaming}, DriveError::BufferUnderrun},
      {{Opcode::Write10, Sense::MediumMayHaveChanged, 32}, DriveError::MediumChanged},
      {{Opcode::SendOpcInformation, Sense::PowerCalibrationError},
       DriveError::PowerCalibrationError},
      {{Opcode::SynchronizeCache, Sense::WriteError}, DriveError::WriteError},
      {{Opcode::CloseTrackSession, Sense::SessionFixationError}, DriveError::CannotCloseSession},
      // The failure of a command that ran in the background comes with a later one.
      {{Opcode::TestUnitReady, Sense::WriteError, kAnyBlock, 1, 1}, DriveError::WriteError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Rig rig("dvd-r");
    rig.drive.Inject(c.fault);
    EXPECT_EQ(rig.Burn(kFirst), c.error);
    // The data are required only where the burn is expected to succeed.
    EXPECT_EQ(rig.Holds(0, kFirst) || c.error != DriveError::Ok, true);
    // No failure may leave the disc locked in the drive.
    EXPECT_OK(rig->Eject(false));
  }
}

TEST(MmcRecording, TheDriveDecidesAboutOverburning) {
  // 45 blocks exceed the 32 of the disc, but fit into them with the 16 extra. The second disc has
  // no such reserve, so there the drive's refusal becomes the result.
  Rig rig("dvd+r:32+16");
  rig.expects_refusals = true;
  EXPECT_OK(rig.Burn(kFirst));
  rig.drive.Insert("dvd+r:32");
  EXPECT_EQ(rig.Burn(kFirst), DriveError::AddressOutOfRange);
}

TEST(MmcRecording, MovesTheLayerBreakOnlyWhenTheDataFit) {
  Rig rig("dvd+r-dl:1024");
  EXPECT_EQ(rig.Property(DriveProperty::LayerCount), 2);
  // 1024 blocks in two equal layers: layer 0 ends at 1024 / 2 - 1 = 511.
  EXPECT_EQ(rig.Property(DriveProperty::LastBlockOfLayer0), 511);
  // The second layer can hold no more than the first. A break at 15 leaves 2 * 16 = 32 blocks, too
  // few for 45, while 31 leaves 64. The property is accepted either way; the burn is what checks
  // it against the data.
  EXPECT_OK(rig->SetProperty(DriveProperty::LayerBreak, 15));
  EXPECT_EQ(rig.Burn(kFirst), DriveError::InvalidParameter);
  EXPECT_OK(rig->SetProperty(DriveProperty::LayerBreak, 31));
  EXPECT_OK(rig.Burn(kFirst));
  EXPECT_EQ(rig.Property(DriveProperty::RecordedLayerBreak), 31);
}

TEST(MmcPackets, FragmentsAreReservedFilledOutOfOrderAndClosed) {
  const std::string unit = Blocks(32);
  for (const char* medium : {"dvd+r", "dvd-r", "bd-r"}) {
    SCOPED_TRACE(medium);
    Rig rig(medium);
    ASSERT_OK(rig->BeginRecording(16));
    ASSERT_OK(rig->SetProperty(DriveProperty::ReserveTrack, 64));
    const int32_t second = rig.Property(DriveProperty::NextWritableBlock);
    EXPECT_EQ(second, rig.NextAddress());
    // The second fragment is written before the reserved first one, so each has to keep a write
    // position of its own.
    EXPECT_OK(rig->WriteSectors(unit.data(), second, 32));
    EXPECT_OK(rig->WriteSectors(unit.data(), 0, 32));
    EXPECT_TRUE(rig.Holds(0, unit) && rig.Holds(second, unit));

    const auto open = rig->GetDiscInfo(true);
    EXPECT_TRUE(open->GetTrackInfoFlags(0) & CTrackInfo::kReserved);
    // Counts the blocks written, not the 64 reserved.
    EXPECT_EQ(open->GetTrackBlocks(0), 32);
    EXPECT_EQ(open->GetTrackNextWritable(1), second + 32);
    // Closing takes track numbers from 1, while the disc info above takes indexes from 0, so this
    // is the track of index 1.
    EXPECT_OK(rig->CloseTrackOrSession(CloseFunction::Track, 2));
    EXPECT_OK(rig->CloseTrackOrSession(CloseFunction::Session, 0));
    EXPECT_OK(rig->EndRecording());
    // Closing the session must leave the disc appendable; only the next call finalizes it.
    EXPECT_FALSE(rig.drive.State().disc.finalized);
    EXPECT_OK(rig->CloseTrackOrSession(CloseFunction::DiscPadded, 0));
    EXPECT_TRUE(rig.drive.State().disc.finalized);
    EXPECT_EQ(rig->GetDiscInfo(true)->GetLastTrackOfSession(1), 2);
  }
}

TEST(MmcPackets, ABdRFormattedForItIsSplitAndRewritten) {
  Rig rig("bd-r:1024");
  EXPECT_FALSE(rig->NeedsPseudoOverwrite());
  ASSERT_OK(rig->RunFormatCommand({.profile = mmc::Profile::BdR}));
  EXPECT_TRUE(rig->NeedsPseudoOverwrite());
  EXPECT_EQ(rig->GetDiscInfo(true)->GetTrackLength(0), 1024);

  const std::string old_data = Blocks(32, 1), new_data = Blocks(32, 2);
  ASSERT_OK(rig->BeginRecording(32));
  // Splits the single track of 1024 blocks in two: track 1 keeps blocks 0 to 63, track 2 begins at
  // 64.
  ASSERT_OK(rig->ReserveTrackAt(64));
  EXPECT_OK(rig->WriteSectors(old_data.data(), 64, 32));
  EXPECT_OK(rig->WriteSectors(old_data.data(), 0, 32));
  EXPECT_OK(rig->WriteSectors(new_data.data(), 0, 32));  // spends the rest of track 1
  EXPECT_TRUE(rig.Holds(0, new_data) && rig.Holds(64, old_data));
  // Three writes of 32 blocks were made. The rewrite of blocks 0 to 31 takes fresh space too, so
  // 96 are gone although only 64 addresses hold data.
  EXPECT_EQ(rig.Property(DriveProperty::FreeBlocks), 1024 - 96);

  mmc::TrackInformation track;
  EXPECT_OK(rig->ReadTrackInformation(1, TrackAddressing::FirstOpenFrom, track));
  // Track 1 has no room left, so the search from it passes on to track 2. Once the disc is closed
  // it finds none.
  EXPECT_EQ(track.number, 2);
  EXPECT_OK(rig->CloseTrackOrSession(CloseFunction::Disc, 0));
  EXPECT_OK(rig->ReadTrackInformation(1, TrackAddressing::FirstOpenFrom, track));
  EXPECT_EQ(track.number, mmc::kNoOpenTrack);
}

TEST(MmcPackets, ADvdPlusRwFormatIsSuspendedAndResumedWithoutLoss) {
  using enum FormatState::Status;
  Rig rig("dvd+rw");
  const auto step = [&](DvdPlusRwFormat kind, bool wait = false) {
    EXPECT_OK(rig->RunFormatCommand({mmc::Profile::DvdPlusRw, 0x26, ToNumber(kind), wait}));
    FormatState state;
    EXPECT_OK(rig->GetFormatState(state));
    return state.status;
  };
  // A format for another kind of medium is turned down before the real one starts.
  EXPECT_EQ(rig->RunFormatCommand({.profile = mmc::Profile::BdRe}), DriveError::MediumNotSupported);
  EXPECT_EQ(step(DvdPlusRwFormat::Start), Running);
  ASSERT_OK(rig->BeginRecording(1));
  // Written while the format is still running, far from the start and off a unit boundary, so
  // suspending and resuming could overwrite it.
  EXPECT_OK(rig->WriteSectors(kFirst.data(), 1001, 45));
  EXPECT_EQ(step(DvdPlusRwFormat::Suspend), Suspended);
  // Without waiting, the state could still be Running here, as it is after Start.
  EXPECT_EQ(step(DvdPlusRwFormat::Resume, true), Complete);
  EXPECT_TRUE(rig.Holds(1001, kFirst));
}

}  // namespace
}  // namespace vorx::test
