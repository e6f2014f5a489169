/*
 * Runs the driver against a simulated drive held by a Rig and checks what it reports about media,
 * speeds, the tray and errors. A test inserts a medium or arranges a fault on rig.drive, calls the
 * driver through the rig, and compares the results. Time is read from the rig's clock, so waits
 * can be measured exactly. The last tests add a second user of the drive: first a polling thread,
 * then a child process that runs the disabled test in this same program and contends for the
 * drive's lock file.
 */
#include <cstdlib>
#include <random>
#include <thread>

#include "contracts/progress.h"
#include "support/scsi/drive_lock_file.h"
#include "tests/modules/mmc/driver_fixture.h"
#include "tests/support/shell.h"

namespace vorx::test {
namespace {

using enum DISC_MEDIA_TYPE;
using P = DriveProperty;

TEST(MmcDrive, TellsARecorderFromAReader) {
  Rig recorder("empty");
  MediumTypes types;
  EXPECT_OK(recorder->GetMediumTypes(types));
  EXPECT_TRUE(HasAll(types.writable, CD | DVD_M | DVD_P | DVD_RAM | DVD_P_R9 | BD) &&
              types.in_drive == NONE);
  EXPECT_EQ(recorder->GetText(P::DisplayName), "VORX SIMULATED DRIVE");
  EXPECT_EQ(recorder->GetInterfaceKind(), InterfaceKind::Ide);
  EXPECT_EQ(recorder.Property(P::BufferSize), 2048);
  EXPECT_EQ(recorder.Property(P::DiscFlags), disc_flag::kNoDisc);
  EXPECT_EQ(recorder->GetDiscInfo(true), nullptr);
  EXPECT_EQ(recorder->SetProperty(P::CueSheetMode, 1), DriveError::UnknownProperty);

  const std::string image = Blocks(20);
  Rig reader("dvd-rom", {.can_write = false, .can_close_tray = false}, image);
  // The first rig is still alive and its drive is counted, so this one is number 1.
  EXPECT_EQ(reader->GetText(P::DeviceName), "CdRom1");
  EXPECT_EQ(reader.Property(P::CanWrite) + reader.Property(P::UnderrunTechnology), 0);
  EXPECT_EQ(reader->GetDiscInfo(true)->GetDiscFlags(), disc_flag::kPressed);
  EXPECT_TRUE(reader.Holds(0, image));
  EXPECT_EQ(reader.Burn(image), DriveError::MediumNotSupported);
  EXPECT_EQ(reader->Load(false), DriveError::CannotLoadTray);
}

TEST(MmcDrive, SpeedsAreInTheEnginesUnitsAndFollowTheFilter) {
  Rig rig("cd-r");
  EXPECT_EQ(rig->GetList(P::WriteSpeeds), (std::vector{7200, 4800, 2400, 1200}));
  // A CD is written at once as its first session only.
  EXPECT_EQ(rig.Property(P::DaoAbilities) & dao_ability::kAppend, 0);
  ASSERT_OK(rig.Burn(Blocks(1), {.speed = 2400}));
  EXPECT_EQ(rig.Property(P::WriteSpeed), 2400);

  EXPECT_OK(rig->SetProperty(P::MediumFilter, ToNumber(DVD_ANY)));
  // The base speed is in bytes per second and the write speeds are in units of 1024 bytes: 1418240
  // is 1385 * 1024, and 22160 is 16 * 1385.
  EXPECT_EQ(rig.Property(P::BaseSpeed), 1418240);
  EXPECT_TRUE(rig->GetList(P::WriteSpeeds).empty());  // a CD's are no answer
  rig.drive.Insert("dvd+r");
  EXPECT_EQ(rig.Property(P::BestWriteSpeed), 22160);
  // The speed passed in is the one to go down from: 22160 gives 11080, the next lower one.
  int32_t next = 22160;
  EXPECT_OK(rig->QueryProperty(P::NextWriteSpeed, &next));
  EXPECT_EQ(next, 11080);
  ASSERT_OK(rig.Burn(Blocks(1), {.speed = next}));
  EXPECT_EQ(rig.Property(P::WriteSpeed), 11080);

  rig.drive.Insert("cd-rw");
  RewritableInfo info;
  EXPECT_OK(rig->GetRewritableInfo(info));
  EXPECT_EQ(
      (std::array{info.cd_rw_kind, info.lowest_speed, info.highest_speed, info.recorder_max_speed}),
      (std::array{1, 4, 10, 10}));
}

TEST(MmcDrive, TrayAndReadiness) {
  Rig rig("cd-r");
  EXPECT_OK(rig->TestUnitReady());
  EXPECT_OK(rig->LockMedium(true));
  EXPECT_EQ(rig->SetProperty(P::EjectNow, 1), DriveError::MediumRemovalPrevented);
  // With this set, it is the unlocking that opens the tray, which is why the wait below finds it
  // open without any call to eject.
  EXPECT_OK(rig->SetProperty(P::EjectOnUnlock, 1));
  EXPECT_OK(rig->LockMedium(false));
  EXPECT_EQ(rig->WaitUnitReady(30000), DriveError::NoMediumTrayOpen);
  // An open tray does not become ready by waiting, so the driver must give up at once and leave
  // the 30000 unspent on the rig's clock.
  EXPECT_EQ(rig.clock.Now().count(), 0);
  EXPECT_OK(rig->Eject(false));
  EXPECT_OK(rig->Load(false));

  struct : CProgress {
    void Idle() override { ++calls; }
    int calls = 0;
  } progress;
  EXPECT_OK(rig->SetPropertyPtr(P::Progress, static_cast<CProgress*>(&progress)));
  // The drive stays busy for longer than the wait of 50 but for less than the one of 30000, so the
  // same state gives first an error and then success. The driver must call Idle while it waits.
  rig.drive.StayBusy(60);
  EXPECT_EQ(rig->TestUnitReady(), DriveError::BecomingReady);
  EXPECT_EQ(rig->WaitUnitReady(50), DriveError::BecomingReady);
  EXPECT_OK(rig->WaitUnitReady(30000));
  EXPECT_GT(progress.calls, 0);
  rig.drive.SpinDown();
  EXPECT_OK(rig->TestUnitReady());
  // A disc that has spun down counts as ready: the wait returns with the clock unmoved.
  rig.drive.SpinDown();
  const Milliseconds started = rig.clock.Now();
  EXPECT_OK(rig->WaitUnitReady(30000));
  EXPECT_EQ(rig.clock.Now(), started);

  char block[2048];
  EXPECT_OK(rig->SetTimeout(100));
  rig.drive.StayBusy(1000);
  EXPECT_EQ(rig->ReadSectors(block, 0, 1), DriveError::Timeout);
  rig.drive.ClearFaults();
  // progress is declared after rig and so is destroyed before it. The driver has to let go of the
  // pointer while the object still exists.
  EXPECT_OK(rig->SetPropertyPtr(P::Progress, nullptr));

  rig.drive.Insert("empty");
  EXPECT_EQ(rig->TestUnitReady(), DriveError::NoMediumTrayClosed);
  rig.drive.Unplug();
  EXPECT_EQ(rig->TestUnitReady(), DriveError::NoDrive);
  rig.drive.Plug();
  EXPECT_OK(rig->SetProperty(P::IsPresent, 0));  // the drive that took its place is another
  EXPECT_EQ(rig->TestUnitReady(), DriveError::NoDrive);
}

TEST(MmcDrive, AReadErrorIsRetriedOnRequestAndLoggedWithItsSense) {
  const std::string image = Blocks(40);
  Rig rig("cd-rom", {}, image);
  rig.drive.Inject({Opcode::Read10, Sense::UnrecoveredReadError, 35, 3});
  EXPECT_FALSE(rig.Holds(0, image));
  // Empties the log, so that the two entries counted below come from ReportError alone.
  ERRClearErrors();
  rig->ReportError(u"Test", 1, rig->GetLastError());
  const auto entries = ERRGetAllErrors();
  ASSERT_EQ(entries.size(), 2u);
  // The command is a READ(10), opcode 28, from address 0 with a length of 0x0028, which is 40
  // blocks. Sense 3/11/00 is a medium error, an unrecovered read error.
  EXPECT_EQ(GetErrorDescription(entries[0], true),
            u"CdRom0: Command 28 00 00 00 00 00 00 00 28 00, sense 3/11/00");
  EXPECT_EQ(entries[1].GetError(), ToNumber(DriveError::ReadError));
  EXPECT_OK(rig->SetProperty(P::ReadRetries, 2));
  EXPECT_TRUE(rig.Holds(0, image));
  EXPECT_EQ(rig->GetDiscInfo(true)->GetReadableLength(0), 40);

  // Four bytes in answer to a read of 2048 must count as a bad answer, even though the command
  // itself succeeded.
  rig.drive.ForgeReply(Opcode::Read10, {1, 2, 3, 4});
  EXPECT_FALSE(rig.Holds(0, image.substr(0, 2048)));
  EXPECT_EQ(rig->GetLastError(), DriveError::BadDriveAnswer);
}

// The sanitizers are the judges here.
TEST(MmcDrive, SurvivesNonsenseAnswers) {
  // The fixed seed gives the same replies on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const char* medium : {"cd-rw", "dvd+r-dl", "bd-re"}) {
    Rig rig(medium);
    rig.expects_refusals = true;
    for (const Opcode opcode :
         {Opcode::GetConfiguration, Opcode::ReadDiscInformation, Opcode::ReadTrackInformation,
          Opcode::ModeSense10, Opcode::GetPerformance, Opcode::ReadFormatCapacities,
          Opcode::ReadDiscStructure, Opcode::ReadToc}) {
      // Three bytes end a reply inside its header, while 256 leave room for lengths and counts
      // that point past the end.
      for (const size_t size : {3, 256}) {
        std::vector<uint8_t> reply(size);
        // About half of the bytes are 0xFF and the others 0, 1 or 2, which drives length and count
        // fields to their extremes.
        for (uint8_t& byte : reply) byte = random() % 2 ? 0xFF : random() % 3;
        rig.drive.ForgeReply(opcode, reply);
        // The results of these calls are ignored, since a refusal is as good as an answer. Only
        // the properties below must not turn negative.
        rig->GetDiscInfo(true);
        rig->GetEraseSeconds(EraseMode::Full, 0);
        rig.NextAddress();
        std::vector<uint8_t> packs;
        rig->ReadCdText(packs);
        for (const P property :
             {P::MaxWriteSpeed, P::BufferSize, P::FreeBlocks, P::LastBlockOfLayer0}) {
          EXPECT_GE(rig.Property(property), 0);
        }
      }
    }
  }
}

TEST(MmcDrive, PollingFromAnotherThreadLeavesABurnAlone) {
  Rig rig("cd-r");
  std::atomic<bool> done = false;
  std::thread poller([&] {
    while (!done) {
      rig->TestUnitReady();
      rig->GetDiscInfo(true);
      rig.Property(P::WriteSpeed);
      std::this_thread::yield();
    }
  });
  const std::string data = Blocks(100);
  // EXPECT and not ASSERT: leaving the test here would destroy a thread that has not been joined,
  // which ends the whole program.
  EXPECT_OK(rig.Burn(data));
  done = true;
  // Joined before the disc is compared, so that nothing else uses the rig by then.
  poller.join();
  EXPECT_TRUE(rig.Holds(0, data));
}

// The other process of the next test.
TEST(MmcDrive, DISABLED_Child) {
  // The child loads the driver as a module and connects to it by itself, without a Rig, as a
  // separate program would.
  const auto module = platform::Module::Load(u"kelmmc.dll");
  CDRDriver& driver = *module.Find<ConnectDriveFunction>(kConnectDriveName)({1, 0}, kDriverVersion);
  std::printf("[%d %d %d]\n", ToNumber(driver.TestUnitReady()), ToNumber(driver.LockMedium(false)),
              ToNumber(driver.Erase(EraseMode::Quick, 0)));
  // release() gives up ownership, so no destructor lets the lock go and the process ends while
  // still holding it.
  DriveLockFile::Open(0).release()->Acquire("Child");
  // _Exit writes out no buffers, so without this the line that the parent looks for could be lost.
  // It also runs no destructors, which leaves the lock as it is.
  std::fflush(stdout);
  std::_Exit(0);
}

TEST(MmcDrive, LeavesAloneADriveThatAnotherProcessHolds) {
  Rig rig("dvd-rw");
  // Something has to be on the disc first, or finding it empty at the end would not prove that the
  // child erased it.
  ASSERT_OK(rig.Burn(Blocks(1)));
  const std::string child = SimulatedDrive::Environment() + Program("mmc_test") +
                            " --gtest_also_run_disabled_tests --gtest_filter=*Child";
  auto lock = DriveLockFile::Open(0);
  ASSERT_TRUE(lock->Acquire("Parent"));
  EXPECT_OK(rig->LockMedium(true));
  // While the parent holds the lock, the child's test, unlock and erase are each refused with
  // -1197. The medium is still locked in afterwards, so the unlock did not reach the drive.
  EXPECT_NE(MustRun(child).find("[-1197 -1197 -1197]"), std::string::npos);
  EXPECT_TRUE(rig.drive.State().removal_prevented);

  // Once the parent lets go, the same child gets through with all three calls, and its erase shows
  // in the parent's view of the disc.
  lock.reset();
  EXPECT_NE(MustRun(child).find("[0 0 0]"), std::string::npos);
  EXPECT_OK(rig->TestUnitReady());  // the child died holding the lock
  EXPECT_TRUE(rig.Property(P::DiscFlags) & disc_flag::kEmpty);
}

}  // namespace
}  // namespace vorx::test
