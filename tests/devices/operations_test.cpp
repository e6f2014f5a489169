/*
 * Tests the library's operations on a drive: erasing, ejecting, describing the disc, listing
 * speeds, setting options and locking. Most tests record data past the engine, call the public
 * functions and compare the answers with the state of the simulated drive. Where a drive's answers
 * must be odd or its properties seen directly, a scripted driver takes its place. The last test
 * starts this same program a second time, to hold the drive from another process.
 */
#include <cstdio>
#include <thread>

#include "burn/recorder_queries.h"
#include "core/api/vorx_api.h"
#include "core/devices/medium_filter.h"
#include "core/devices/speed_info.h"
#include "core/discs/block_count_text.h"
#include "core/locking/lock_helpers.h"
#include "core/operations/device_options.h"
#include "core/operations/drive_survey.h"
#include "tests/core/scripted_driver.h"
#include "tests/devices/device_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/test_clocks.h"
#include "tests/support/text_assertions.h"

namespace vorx::test {
namespace {

class Operations : public DeviceTest {
 protected:
  // Reads the disc anew at every call, so two calls in one test may differ when something was
  // recorded in between. The result is null when there is no disc to describe.
  Returned<VORX_DISC_INFO> Disc(uint32_t flags = 0) {
    return Returned<VORX_DISC_INFO>(VorxGetCDInfo(device_, flags));
  }
  static int32_t LastDriveError() {
    // Starts at -1, so that a call that stores nothing is not mistaken for a state.
    int32_t state = -1;
    VorxGetLastDriveError(&state);
    return state;
  }
  // The locker is a temporary: a lock it obtains is given back as soon as the comparison is done,
  // so asking does not keep the drive.
  bool IsFreeForOthers() { return CDriveLocker().Lock(Driver(), true) == DriveLockResult::Ok; }

  JumpingClock clock_;
  // 608 blocks are a multiple of both 16 and 32, the units in which DVD and Blu-ray discs are
  // written, so the same data suits every medium here.
  const std::string data_ = RandomBytes(608 * 2048);
};

TEST_F(Operations, ErasingEmptiesEveryRewritableDisc) {
  // Changes with each medium, so that the CD-RW, DVD+RW and BD-RE are erased quickly and the
  // DVD-RW and DVD-RAM entirely.
  int32_t mode = VORX_ERASE_QUICKLY;
  for (const char* medium :
       {"cd-rw:2000", "dvd-rw:2048", "dvd+rw:2048", "dvd-ram:2048", "bd-re:4096"}) {
    SCOPED_TRACE(medium);
    drive_.Insert(medium);
    Record(data_);
    EXPECT_EQ(VorxGetNumTracks(device_), 1);
    EXPECT_TRUE(VorxIsMediaErasable(VorxGetCurrentMediumType(device_)));
    EXPECT_GE(VorxGetCDRWErasingTime(device_, mode), 0);

    EXPECT_EQ(VorxEraseCDRW(device_, mode), VORX_DEVICE_OK);
    const auto disc = Disc();
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->track_count, 0u);
    EXPECT_EQ(disc->kind, VORX_DISC_REWRITABLE);
    // An erased disc must offer its whole capacity again, and the erase must leave neither the
    // tray locked nor the drive taken.
    EXPECT_EQ(disc->free_blocks, disc->total_blocks);
    EXPECT_FALSE(drive_.State().removal_prevented);
    EXPECT_TRUE(IsFreeForOthers());
    mode = mode == VORX_ERASE_QUICKLY ? VORX_ERASE_ENTIRELY : VORX_ERASE_QUICKLY;
  }
  // Covers all five media: no command sent so far may have been one that the drive refuses.
  EXPECT_EQ(drive_.Refused(), "");

  EXPECT_EQ(VorxEraseDisc(device_, VORX_ERASE_QUICKLY, VORX_ERASE_FLAG_EJECT, 0), VORX_DEVICE_OK);
  EXPECT_TRUE(drive_.State().tray_open);
}

TEST_F(Operations, AnEraseThatCannotBeDoneSaysWhyAndHoldsNothing) {
  Record(data_);
  EXPECT_EQ(VorxEraseCDRW(device_, 7), VORX_DEVICE_ERROR);
  // Makes the drive fail the blanking itself. The error must reach both the return value and the
  // last drive error, and the recorded track must still be there.
  drive_.Inject({.opcode = Opcode::Blank});
  EXPECT_EQ(VorxEraseCDRW(device_, VORX_ERASE_QUICKLY), VORX_DEVICE_ERROR);
  EXPECT_EQ(LastDriveError(), VORX_DEVICE_ERROR);
  EXPECT_EQ(VorxGetNumTracks(device_), 1);

  // From here on the cause differs each time: a disc that can be written once, no disc, the image
  // recorder, and no device at all. Two of them share the answer that the device is not available.
  drive_.Insert("dvd+r");
  EXPECT_EQ(VorxGetCDRWErasingTime(device_, VORX_ERASE_QUICKLY), VORX_ERASE_TIME_NOT_ERASABLE);
  EXPECT_EQ(VorxEraseCDRW(device_, VORX_ERASE_QUICKLY), VORX_DEVICE_NOT_AVAILABLE);
  drive_.Insert("empty");
  EXPECT_EQ(VorxEraseCDRW(device_, VORX_ERASE_QUICKLY), VORX_DEVICE_NO_DISC);
  EXPECT_EQ(VorxEraseCDRW(OpenImageRecorder(), VORX_ERASE_QUICKLY), VORX_DEVICE_ERROR);
  EXPECT_EQ(VorxEraseCDRW(nullptr, VORX_ERASE_QUICKLY), VORX_DEVICE_NOT_AVAILABLE);
  // Checked once after all the failures: if one of them had kept the tray or the drive locked, it
  // would show here.
  EXPECT_FALSE(drive_.State().removal_prevented);
  EXPECT_TRUE(IsFreeForOthers());
}

TEST_F(Operations, EjectingAndLoadingChangeWhatTheDriveReports) {
  // With the tray locked by the caller an eject must fail; the lock is then lifted so that the
  // real eject below can work.
  ASSERT_EQ(SetOption(VORX_DEVICE_OPTION_TRAY_LOCK, 1), VORX_DEVICE_OK);
  EXPECT_EQ(VorxEjectLoadCD(device_, true), VORX_DEVICE_ERROR);
  ASSERT_EQ(SetOption(VORX_DEVICE_OPTION_TRAY_LOCK, 0), VORX_DEVICE_OK);

  EXPECT_EQ(VorxEjectLoadCD(device_, true), VORX_DEVICE_OK);
  EXPECT_EQ(VorxIsDeviceReady(device_), VORX_DEVICE_NO_DISC_TRAY_OPEN);
  EXPECT_EQ(VorxGetCurrentMediumType(device_), VORX_MEDIA_NONE);
  // -1 stands for no answer, as opposed to the 0 tracks of a blank disc.
  EXPECT_EQ(VorxGetNumTracks(device_), -1);
  EXPECT_EQ(Disc(), nullptr);
  EXPECT_EQ(LastDriveError(), VORX_DEVICE_NO_DISC_TRAY_OPEN);

  EXPECT_EQ(VorxEjectLoadCD(device_, false), VORX_DEVICE_OK);
  // The loaded disc is there but the drive still reports itself busy for a while, so a single
  // query says not ready and the waiting call succeeds.
  drive_.StayBusy(5);
  EXPECT_EQ(VorxIsDeviceReady(device_), VORX_DEVICE_NOT_READY);
  EXPECT_EQ(VorxWaitForDeviceReady(device_, 30000), VORX_DEVICE_OK);
  EXPECT_EQ(VorxGetCurrentMediumType(device_), VORX_MEDIA_CDRW);
}

TEST_F(Operations, TheDiscRecordFollowsTheSessions) {
  drive_.Insert("cd-r:30000");
  ASSERT_NE(Disc(), nullptr);
  EXPECT_EQ(Disc()->free_blocks, 30000u);
  EXPECT_EQ(Disc()->track_count, 0u);

  // Leaves the disc open, so it still counts as recordable and a second session can follow.
  Record(data_, /*close_disc=*/false);
  // What is no longer free after the first session lies before the next track: the session's data
  // and the areas around it. The disc therefore tells where the second track must begin.
  const uint32_t second_start = 30000 - Disc()->free_blocks;
  EXPECT_EQ(Disc()->kind, VORX_DISC_RECORDABLE);
  Record(data_);

  const auto disc = Disc(VORX_READ_TRACK_FLAGS | VORX_READ_FREEDB_ID | VORX_READ_CD_TEXT);
  ASSERT_EQ(disc->track_count, 2u);
  const VORX_TRACK_INFO* second = disc->tracks + 1;
  // The track is 610 blocks long although 608 were written, so the two extra blocks belong to the
  // expected values below as well.
  EXPECT_EQ(std::tie(second->session, second->number, second->start_block, second->block_count),
            std::tuple(2, 2, second_start, 610));
  EXPECT_EQ(std::tie(second->type, second->block_size, second->flags),
            std::tuple(VORX_TRACK_DATA, 2048, VORX_TRACK_IS_MODE1));
  EXPECT_EQ(std::tie(disc->free_blocks, disc->is_writable, disc->kind, disc->flags),
            std::tuple(0, false, VORX_DISC_READ_ONLY, VORX_DISC_WRITE_PROTECTED));
  // The closed disc has no free blocks, since nothing more can be recorded. The space behind the
  // last track is counted here instead.
  EXPECT_EQ(disc->unused_blocks, 30000 - (second_start + 610));
  EXPECT_EQ(disc->medium, VORX_MEDIA_CDR);
  // The tracks begin at 2 and 162 seconds, and the second ends 168 seconds after the first began.
  EXPECT_EQ(disc->freedb_id, 11u << 24 | 168 << 8 | 2);
}

TEST_F(Operations, TheEraseModesFollowTheLastSession) {
  constexpr uint32_t kAlways = VORX_CAN_ERASE_ENTIRELY | VORX_CAN_ERASE_QUICKLY;
  // A blank disc offers the audio track mode too; the two modes in kAlways stay on offer for each
  // CD-RW state below.
  EXPECT_EQ(Disc()->erase_modes, kAlways | VORX_CAN_ERASE_AUDIO_TRACK);

  // Block 600 lies within the 608 that are written, so the write fails near its end and the
  // session is aborted without being closed.
  drive_.FailWrite(600);
  int32_t start = 0;
  ASSERT_EQ(Driver().BeginSession({{{.pause_blocks = 150, .blocks = 608}}, false, false, false}),
            DriveError::Ok);
  ASSERT_EQ(Driver().BeginTrack(0, start), DriveError::Ok);
  ASSERT_NE(Driver().WriteSectors(data_.data(), start, 608), DriveError::Ok);
  Driver().AbortSession();
  ASSERT_NE(Disc(), nullptr);
  EXPECT_EQ(Disc()->erase_modes, kAlways);  // the session stays open

  drive_.Insert("cd-rw:30000");
  Record(data_, /*close_disc=*/false);
  // The last session is closed but the disc is not, which makes it possible to open that session
  // again.
  EXPECT_EQ(Disc()->erase_modes, kAlways | VORX_CAN_ERASE_UNCLOSE);
  drive_.Insert("cd-r");
  EXPECT_EQ(Disc()->erase_modes, 0u);
}

TEST_F(Operations, TheDiscRecordKnowsLayersAndRoomInsideTracks) {
  drive_.Insert("dvd+r-dl:8192");
  // Half of the 8192 blocks, as the disc has two layers of equal size.
  EXPECT_EQ(Disc()->layer0_blocks, 4096u);
  drive_.Insert("bd-r-pow:8192");
  EXPECT_EQ(Disc()->free_blocks, 8192u);
  drive_.Insert("dvd+rw-formatted:8192");
  EXPECT_EQ(Disc()->flags, VORX_DISC_VIRTUAL_MULTISESSION);
  drive_.Insert("dvd-rom", data_);
  EXPECT_EQ(Disc()->tracks[0].block_count, 608u);
  // The pressed disc holds one track of the 608 blocks given and has no room to record.
  EXPECT_EQ(Disc()->free_blocks, 0u);
}

TEST_F(Operations, SpeedsComeSlowestFirstAndLeaveTheFilterAlone) {
  // Asking for speeds must not leave the drive set to another kind of medium, so the filter is
  // compared before and after.
  const DISC_MEDIA_TYPE filter = GetMediumFilter(Driver());
  const Returned<VORX_SPEED_INFO> speeds(VorxGetAvailableSpeeds(device_, VORX_ACCESS_WRITE, 0));
  ASSERT_GT(speeds->count, 1u);
  EXPECT_TRUE(std::is_sorted(speeds->speeds, speeds->speeds + speeds->count));
  // The first multiple, converted back to a speed, must give the first speed: both lists are in
  // the same order.
  EXPECT_EQ(SpeedFactorToSpeed(speeds->multiples[0], Driver()), int32_t(speeds->speeds[0]));
  EXPECT_EQ(GetMediumFilter(Driver()), filter);

  const Returned<VORX_SPEED_INFO> none(
      VorxGetAvailableSpeeds(OpenImageRecorder(), VORX_ACCESS_WRITE, 0));
  // The image recorder gets a record with no speeds in it, while a null device gets no record at
  // all.
  EXPECT_EQ(none->count, 0u);
  EXPECT_EQ(VorxGetAvailableSpeeds(nullptr, VORX_ACCESS_READ, 0), nullptr);
}

TEST_F(Operations, OptionsReachTheirProperties) {
  using enum DriveProperty;
  // `stored` is what the property must hold after setting `value`, and `read_back` what the getter
  // then answers. The two may differ, and an empty `read_back` means that the option cannot be
  // read. The layer break shows the conversion: 0x10000 is stored as 0xFFFF, one less, and read
  // back as 0x10000.
  struct Case {
    int32_t option, value;
    DriveProperty property;
    int32_t stored;
    std::optional<int32_t> read_back;
  };
  for (const Case& c : std::initializer_list<Case>{
           {VORX_DEVICE_OPTION_BOOK_TYPE, VORX_BOOK_TYPE_DVD_ROM, BookType, 4, 0},
           {VORX_DEVICE_OPTION_NEXT_BOOK_TYPE, VORX_BOOK_TYPE_DVD_ROM, BookTypeMode, 0, 1},
           {VORX_DEVICE_OPTION_NEXT_BOOK_TYPE, 9, BookTypeMode, 253, 0},
           {VORX_DEVICE_OPTION_LAYER_BREAK, 0x10000, LayerBreak, 0xFFFF, 0x10000},
           {VORX_DEVICE_OPTION_LAYER_JUMP_ADDRESS, 32, VideoLayerBreak, 31, {}},
           {VORX_DEVICE_OPTION_DEFECT_MANAGEMENT, 2, DefectManagementRequest, 2, {}},
           {VORX_DEVICE_OPTION_NEXT_DEFECT_MANAGEMENT, 3, DefectManagementRequest, 0, 0},
           {VORX_DEVICE_OPTION_STREAM_RECORDING, 1, StreamRecording, 1, 1},
           {VORX_DEVICE_OPTION_QUALITY_MODE, 5, QualityMode, 5, {}},
           {VORX_DEVICE_OPTION_MEDIUM_CHANGE_LOCK, 1, MediumChangeLock, 1, 1},
           {VORX_DEVICE_OPTION_DUAL_LAYER_OPTIONS, 3, DualLayerOptions, 3, 2}}) {
    SCOPED_TRACE(c.option);
    ScriptedDriver driver;
    // The property starts at -1, which no row expects, so an option that never reaches it is
    // noticed. The driver is new for every row, so nothing carries over.
    driver.values = {{BookTypeAbilities, 5}, {c.property, -1}};
    EXPECT_EQ(SetDeviceOption(driver, c.option, c.value), VORX_DEVICE_OK);
    EXPECT_EQ(driver.values[c.property], c.stored);
    EXPECT_EQ(GetDeviceOption(driver, c.option), c.read_back);
  }

  // 20 is no multiple of 16, unlike the 0x10000 above, so it is refused and the reason goes to the
  // error log.
  EXPECT_EQ(SetOption(VORX_DEVICE_OPTION_LAYER_BREAK, 20), VORX_DEVICE_ERROR);
  EXPECT_TRUE(Mentions(Errors(), {"layer 1 to: 20", "Layerbreak not after multiple of 16"}));
  EXPECT_EQ(SetOption(VORX_DEVICE_OPTION_DEFECT_MANAGEMENT, 0), VORX_DEVICE_ERROR);
  EXPECT_EQ(SetOption(VORX_DEVICE_OPTION_BOOK_TYPE, 1), VORX_DEVICE_ERROR);  // the drive cannot
  EXPECT_EQ(SetOption(VORX_DEVICE_OPTION_MEDIUM_PROTECTION, 1), VORX_DEVICE_ERROR);
  EXPECT_EQ(VorxSetDeviceOption(device_, VORX_DEVICE_OPTION_READ_RETRIES, nullptr),
            VORX_DEVICE_ERROR);
  EXPECT_EQ(GetOption(VORX_DEVICE_OPTION_NO_OPERATION), std::nullopt);
}

TEST_F(Operations, TheCallersLockDoesNotNestAndNeverFreesABurnsDrive) {
  // Locks twice and releases once. The single release must free the drive for others, and the
  // caller itself sees it as ready throughout.
  for (const int32_t on : {1, 1, 0}) {
    EXPECT_EQ(SetOption(VORX_DEVICE_OPTION_DRIVE_LOCK, on), VORX_DEVICE_OK);
    EXPECT_EQ(VorxGetDriveStatus(device_), VORX_DRIVE_STATUS_READY);
    EXPECT_EQ(GetOption(VORX_DEVICE_OPTION_DRIVE_LOCK), on);
    EXPECT_EQ(IsFreeForOthers(), !on);
  }
  const DrvLockHelper burn(&Driver());
  // The caller holds no lock at this point; releasing it anyway must not touch the burn's.
  SetOption(VORX_DEVICE_OPTION_DRIVE_LOCK, 0);
  EXPECT_FALSE(IsFreeForOthers());
}

TEST_F(Operations, CountsFeaturesAndWritesOutBlockCounts) {
  using enum DriveProperty;
  ScriptedDriver driver;
  driver.values = {{SpeedControl, 1}, {Dvd30mm, 0}, {BookTypeAbilities, 1}};
  EXPECT_EQ(CountWriteFeatures(&driver, false, DISC_MEDIA_TYPE::CD), 1);
  EXPECT_EQ(CountWriteFeatures(&driver, false, DISC_MEDIA_TYPE::DVD_P), 2);
  EXPECT_EQ(CountWriteFeatures(&driver, true, DISC_MEDIA_TYPE::BD), 2);

  // With the pause of 150 blocks that makes 360149, which is 4801 seconds and 74 blocks, or 80:01
  // and 74. The size counts raw blocks of 2352 bytes, 846717648 bytes or 807 MB; with 2048 it
  // would be 703.
  const std::string text = ToUtf8(FormatBlockCountText(
      359999, {.with_pause = true, .line_break = true, .size = true, .raw_blocks = true}));
  EXPECT_TRUE(Mentions(text, {"80:01", "74\n", "807MB"}));
}

// A drive may answer a next address beyond the end of the disc, or more free blocks than it has.
TEST(DiscUsage, AnOverfullDiscHasNoRoomLeft) {
  struct OverfullDisc : ScriptedDriver {
    DriveError GetCapacity(DiscCapacity& capacity) override {
      return capacity = {.usable = 1000, .total = 1000}, DriveError::Ok;
    }
    DriveError GetNextWritableAddress(TRACKMODE, AddressMethod, int32_t& next) override {
      return next = 1200, DriveError::Ok;
    }
  } driver;
  driver.values[DriveProperty::FreeBlocks] = 1200;
  const auto sequential = GetDiscFreeAndUsedBlocks(driver, DISC_MEDIA_TYPE::CDR);
  ASSERT_TRUE(sequential);
  // 1000 blocks less the next address 1200 would be -200, so the free count is held at 0, while
  // the used count keeps the drive's 1200.
  EXPECT_EQ(sequential->free, 0);
  EXPECT_EQ(sequential->used, 1200);
  const auto overwritable = GetDiscFreeAndUsedBlocks(driver, DISC_MEDIA_TYPE::BD_R);
  ASSERT_TRUE(overwritable);
  EXPECT_EQ(overwritable->free, 1200);
  // Here the drive's count of free blocks leads: 1200 free of 1000 would leave -200 used, which
  // becomes 0.
  EXPECT_EQ(overwritable->used, 0);
}

// The other process of the next test.
TEST(Holder, DISABLED_HoldsTheDriveUntilKilled) {
  VORX_DEVICE_HANDLE device = VorxOpenDevice(VorxGetAvailableDrives()->devices);
  const int32_t on = 1;
  std::printf("result %d\n", VorxSetDeviceOption(device, VORX_DEVICE_OPTION_BURN_LOCK, &on));
  // The output goes to a pipe and would otherwise stay in the buffer, so the waiting test would
  // never see the result.
  std::fflush(stdout);
  // Longer than the other test may wait for anything, but limited, so that the process does not
  // stay forever if that test fails before killing it. The exit then skips the clean-up of the
  // library.
  std::this_thread::sleep_for(2 * kPatience);
  std::_Exit(1);
}

TEST_F(Operations, AnotherProcessKeepsTheDriveUntilItIsKilled) {
  Record(data_);
  const TempFolder folder;
  const std::string pipe = Quote(folder.Host("pipe"));
  // Starts the holder in the background with its output in a named pipe. The grep blocks until the
  // holder reports that it has the lock, and only then is its process number printed, so the drive
  // is surely held when this returns.
  const std::string holder =
      MustRun("mkfifo " + pipe + "; " + SimulatedDrive::Environment() + Program("devices_test") +
              " --gtest_also_run_disabled_tests --gtest_filter=Holder.* &>" + pipe +
              " & grep -q -m1 '^result 0' " + pipe + " && echo -n $!");

  EXPECT_EQ(VorxGetDriveStatus(device_), VORX_DRIVE_STATUS_LOCKED);
  EXPECT_EQ(VorxIsDeviceReady(device_), VORX_DEVICE_IN_USE);
  EXPECT_EQ(SetOption(VORX_DEVICE_OPTION_DRIVE_LOCK, 1), VORX_DEVICE_IN_USE);
  EXPECT_EQ(VorxEjectLoadCD(device_, true), VORX_DEVICE_IN_USE);
  EXPECT_EQ(VorxEraseCDRW(device_, VORX_ERASE_QUICKLY), VORX_DEVICE_IN_USE);
  // The refused erase must not have touched the disc: its first block still holds the recorded
  // data.
  EXPECT_EQ(drive_.ReadBlocks(0, 1), data_.substr(0, 2048));

  // SIGKILL gives the holder no chance to release anything itself, so the drive can only become
  // free through the system.
  MustRun("kill -KILL " + holder + "; rm " + pipe);  // Wine cannot remove a pipe
  // The system takes a moment to clear up after it.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (VorxGetDriveStatus(device_) != VORX_DRIVE_STATUS_READY) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
  }
  EXPECT_EQ(VorxEraseCDRW(device_, VORX_ERASE_QUICKLY), VORX_DEVICE_OK);
}

}  // namespace
}  // namespace vorx::test
