// VorxBurn to simulated drives.
#include "burn/job/burn_cd.h"
#include "compilation/data/track_conversion.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/progress/api_progress.h"
#include "core/recorders/recorder_array.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

constexpr uint32_t kWriteAndVerify = VORX_BURN_WRITE | VORX_BURN_VERIFY;

// Burns a small data compilation to simulated drives and checks the result code, the reported
// phases, the log and the bytes on the disc. Most tests go through the public call, with callbacks
// that can abort a burn or change the disc while it runs. Those for several copies or recorders
// use BurnWith instead. After a failure or an abort, ExpectUnlockedAndUsable proves that the drive
// can burn again.
class DriveBurn : public BurnTest {
 protected:
  // Expects the drive at E. It first checks that no lock is left, in the drive or in the locker,
  // and then burns and verifies a fresh disc as proof.
  void ExpectUnlockedAndUsable(SimulatedDrive& drive) {
    EXPECT_FALSE(drive.State().removal_prevented);
    CDriveLocker& locker = GetVorxAPI().GetDriveLocker();
    EXPECT_EQ(locker.GetLockFlags(*FromHandle(OpenDrive('E'))->GetDriver()), 0u);
    EXPECT_FALSE(locker.IsAnyDriveBurnLocked());

    // Replaces the test's own callback, which might abort this burn as well.
    on_percent_ = [](uint32_t) { return false; };
    drive.Insert("dvd+r");
    EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_DVD_ANY, kWriteAndVerify), VORX_BURN_OK) << log_;
    ExpectDataIn(drive.HostFile());
  }

  // No write record asks for several copies or recorders, so these go to the routine below the
  // call.
  bool BurnWith(BurnSettings& settings) {
    CAPIProgress progress(progress_);
    CAPIIsoCompilation data(&progress);
    CreateApiIsoCompilation({.track = track_}, data);
    PrepareApiIsoCompilationForBurn(data, &progress, kIsoFlags, nullptr, VORX_MEDIA_CD);
    data.SetMultisessionType(MultisessionType::None);
    settings.verify = settings.close_disc = true;
    settings.write_speed = kMaxSpeed;
    // Selects the list in settings.recorders, which the caller must have filled and must keep
    // alive until BurnCD returns.
    settings.recorder_source = RecorderSource::List;
    return BurnCD(data, settings, progress, nullptr);
  }
};

TEST_F(DriveBurn, ASimulationLeavesTheDiscBlankForTheWrite) {
  SimulatedDrive drive("cd-r");
  // The disc has to stay in the drive, as the second burn below writes to the same one.
  const uint32_t flags = VORX_BURN_SPEED_TEST | VORX_BURN_SIMULATE | VORX_BURN_NO_EJECT;
  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_CD, flags), VORX_BURN_OK) << log_;
  EXPECT_TRUE(Reported(VORX_PHASE_SIMULATION_DONE));
  EXPECT_FALSE(drive.State().tray_open);
  // An ISO 9660 volume begins its descriptors at block 16, so zeros there show that the simulation
  // recorded no volume.
  EXPECT_EQ(drive.ReadBlocks(16, 1), std::string(2048, '\0'));

  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_CD, VORX_BURN_SIMULATE | kWriteAndVerify), VORX_BURN_OK)
      << log_;
  // Drops the phases numbered below the start of the simulation. The rest must match exactly, so a
  // repeated, missing or misplaced phase fails the test.
  std::erase_if(phases_, [](int32_t phase) { return phase < VORX_PHASE_SIMULATION_STARTED; });
  EXPECT_EQ(phases_,
            (std::vector<int32_t>{VORX_PHASE_SIMULATION_STARTED, VORX_PHASE_SIMULATION_DONE,
                                  VORX_PHASE_WRITE_STARTED, VORX_PHASE_WRITE_DONE,
                                  VORX_PHASE_VERIFY_STARTED, VORX_PHASE_VERIFY_DONE}));
  EXPECT_TRUE(drive.State().tray_open && drive.State().disc.finalized);
  EXPECT_EQ(drive.Refused(), "");
  ExpectDataIn(drive.HostFile());
}

// A free-style record whose data part is all that it holds burns as a data disc.
TEST_F(DriveBurn, AFreeStyleRecordWithoutTracksBurnsItsDataPart) {
  SimulatedDrive drive("dvd+r");
  const VORX_WRITE_FREESTYLE record = {.iso_track = track_, .media = VORX_MEDIA_DVD_ANY};
  EXPECT_EQ(BurnRecord(OpenDrive('E'), VORX_FORMAT_FREESTYLE, &record, kWriteAndVerify),
            VORX_BURN_OK)
      << log_;
  EXPECT_EQ(drive.Refused(), "");
  ExpectDataIn(drive.HostFile());
}

TEST_F(DriveBurn, AMediumThatCannotBeSimulatedIsNotWrittenInstead) {
  SimulatedDrive drive("dvd+r");
  // The refusal counts as aborted, not as failed, and block 16 must still be zero afterwards.
  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_DVD_ANY, VORX_BURN_SIMULATE), VORX_BURN_ABORTED);
  EXPECT_TRUE(Logged("cannot simulate")) << log_;
  EXPECT_EQ(drive.ReadBlocks(16, 1), std::string(2048, '\0'));
}

TEST_F(DriveBurn, AFlippedByteOrAnUnreadableBlockFailsTheVerification) {
  SimulatedDrive drive("dvd+r");
  // The byte changes as it is stored, so the write itself succeeds and only the verification can
  // notice.
  drive.FlipByteWhenWritten(700, 5);
  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_DVD_ANY, kWriteAndVerify), VORX_BURN_FAILED);
  // The space after the number keeps a longer one, such as 7001, from matching.
  EXPECT_TRUE(Reported(VORX_PHASE_VERIFY_FAILED) && Logged("block 700 ")) << log_;

  drive.Insert("dvd+r");
  drive.FailReads(901);
  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_DVD_ANY, kWriteAndVerify), VORX_BURN_FAILED);
  EXPECT_TRUE(Logged("block 901 ")) << log_;
  drive.ClearFaults();

  // The blocks of a megabyte are read back while the megabyte before is compared.
  drive.Insert("dvd+r");
  // A megabyte is 512 blocks of 2048 bytes, so this is the very last byte of the first one and
  // block 512 opens the next. The read error there can occur before the comparison reaches block
  // 511, yet the earlier fault must be the one reported.
  drive.FlipByteWhenWritten(511, 2047);
  drive.FailReads(512);
  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_DVD_ANY, kWriteAndVerify), VORX_BURN_FAILED);
  EXPECT_TRUE(Logged("block 511 ") && !Logged("block 512 ")) << log_;
  drive.ClearFaults();
  ExpectUnlockedAndUsable(drive);
}

TEST_F(DriveBurn, AWriteErrorFailsTheBurn) {
  SimulatedDrive drive("dvd-r");
  drive.FailWrite(700);
  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_DVD_ANY, kWriteAndVerify), VORX_BURN_FAILED);
  EXPECT_TRUE(Reported(VORX_PHASE_WRITE_FAILED) && !Reported(VORX_PHASE_VERIFY_STARTED)) << log_;
  ExpectUnlockedAndUsable(drive);
}

TEST_F(DriveBurn, AnAbortStopsTheWrite) {
  SimulatedDrive drive("cd-r");
  int32_t small_buffer = 256 << 10;  // so that the recorder cannot be done before it is asked
  VorxSetOption(VORX_OPTION_WRITE_BUFFER_SIZE, &small_buffer);
  on_percent_ = [&](uint32_t percent) {
    // Percentages may also arrive before writing starts, so the abort waits for the write phase
    // and for more than 10 percent. Until then the callback returns false and the burn goes on.
    const bool is_writing = Reported(VORX_PHASE_WRITE_STARTED) && percent > 10;
    EXPECT_TRUE(!is_writing || drive.State().removal_prevented);
    return is_writing;
  };
  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_CD), VORX_BURN_ABORTED) << log_;
  EXPECT_EQ(drive.ReadBlocks(kFileBlocks, 1), std::string(2048, '\0'));
  ExpectUnlockedAndUsable(drive);
}

TEST_F(DriveBurn, TwoCopiesAskForASecondDisc) {
  SimulatedDrive drive("cd-r");
  std::vector<RemovedDisc> written;
  // Plays the user who changes discs: the finished one is kept for checking later, and a blank of
  // another type takes its place.
  on_dialog_ = [&](int32_t request, intptr_t, intptr_t) {
    if (request == VORX_DIALOG_WAIT_FOR_DISC) {
      written.push_back(drive.TakeOut());
      drive.Insert("cd-rw");
    }
    return VORX_ANSWER_DEFAULT;
  };
  CRecArray recorders;
  recorders.Add(FromHandle(OpenDrive('E')));
  BurnSettings settings;
  settings.recorders = &recorders;
  settings.copy_count = 2;

  EXPECT_TRUE(BurnWith(settings)) << log_;
  // Shows that a disc was requested exactly once for two copies, and guards the access to
  // written[0] below.
  ASSERT_EQ(written.size(), 1u);
  ExpectDataIn(written[0].host_file);
  ExpectDataIn(drive.HostFile());
}

TEST_F(DriveBurn, TwoRecordersWriteAtOnce) {
  SimulatedDrive first("cd-r");
  SimulatedDrive second("cd-r");
  CRecArray recorders;
  // One list with both recorders makes this a single burn, so each disc must hold the complete
  // data.
  recorders.Add(FromHandle(OpenDrive('E')));
  recorders.Add(FromHandle(OpenDrive('F')));
  BurnSettings settings;
  settings.recorders = &recorders;

  EXPECT_TRUE(BurnWith(settings)) << log_;
  ExpectDataIn(first.HostFile());
  ExpectDataIn(second.HostFile());
}

}  // namespace
}  // namespace vorx::test
