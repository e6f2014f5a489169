// The drive list, the recorders of a burn and the image recorder, through the real drivers.
#include <gtest/gtest.h>

#include <thread>

#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/devices/drive_scan.h"
#include "core/devices/medium_filter.h"
#include "core/errors/burn_exception.h"
#include "core/recorders/recorder_array.h"
#include "tests/support/library_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/test_clocks.h"
#include "tests/support/test_settings.h"

namespace vorx::test {
namespace {

// Each test starts with two simulated drives, E with a DVD+R in it and F without a disc, besides
// the library's own image recorder. They are members, so they exist before a test body makes its
// first call into the library.
class Devices : public LibraryTest {
 protected:
  // The letters of the listed drives, with '-' for the image recorder.
  static std::string Letters() {
    const Returned<VORX_DEVICE_LIST> list(VorxGetAvailableDrivesEx(VORX_MEDIA_NONE, 0));
    std::string letters;
    for (const VORX_DEVICE_INFO& info : std::span(list->devices, list->count)) {
      letters += info.drive_letter != 0 ? info.drive_letter : '-';
    }
    return letters;
  }
  static int32_t LastDriveError() {
    // Starts at a value that none of the tests expect, so a call that leaves it unset would show.
    int32_t state = -1;
    VorxGetLastDriveError(&state);
    return state;
  }
  static CSourceDriveList& List() { return GetVorxAPI().GetDriveList(); }
  static DeviceAddress AddressOf(const SimulatedDrive& drive) {
    return {drive.host(), drive.target()};
  }

  // Declared before the drives, so it is made first and outlasts them. The tests measure waits on
  // this clock and can therefore compare them to the millisecond.
  JumpingClock clock_;
  SimulatedDrive e_{"dvd+r:4096"};
  SimulatedDrive f_{"empty"};
};

TEST_F(Devices, AreListedWithTheirAbilitiesAndSpeeds) {
  const Returned<VORX_DEVICE_LIST> list(VorxGetAvailableDrivesEx(
      VORX_MEDIA_DVD_ANY, VORX_LIST_LONG_ADAPTER_NAME | VORX_LIST_EXTRA_FLAGS));
  // E, F and the image recorder. The span and the indexes below rely on there being three, hence
  // the ASSERT.
  ASSERT_EQ(list->count, 3);
  const std::span devices(list->devices, 3);
  for (VORX_DEVICE_INFO& info : devices) {
    EXPECT_EQ(info.state, VORX_DEVICE_OK);
    EXPECT_EQ(info.type, VORX_DEVICE_TYPE_RECORDER);
    // Comparing with the whole mask asks for every one of its bits; a test for non-zero would be
    // content with one.
    EXPECT_EQ(info.writable_media & VORX_MEDIA_DVD_P_R, VORX_MEDIA_DVD_P_R);
    EXPECT_STREQ(info.adapter.short_name, "");
    // With the long-name flag each record points to a name in memory of its own, which has to be
    // freed record by record.
    VorxFreeMem(info.adapter.long_form.name);
  }
  EXPECT_STREQ(devices[0].driver_name, "kelmmc.dll");
  // Reads host and target as one number with eight targets to a host: 9 is host 1, target 1.
  EXPECT_EQ(devices[1].host * 8 + devices[1].target, 9);
  // The single speed of DVD, in units of 1,000 bytes a second.
  EXPECT_EQ(devices[0].write_speeds.base_speed, 1385u);
  EXPECT_GT(devices[0].write_speeds.count, 0u);
  // The image recorder is last in the list and has no speeds to offer.
  EXPECT_EQ(devices[2].write_speeds.count, 0u);
  EXPECT_EQ(e_.Refused() + f_.Refused(), "");

  devices[0].name[0] ^= 1;  // as if another drive had taken its place
  // A record has to match the drive by its name, not just by its address. The update returns the
  // reason itself, while the open returns null and leaves the reason in the last drive error.
  EXPECT_EQ(VorxUpdateDeviceInfo(&devices[0], VORX_MEDIA_CD), VORX_DEVICE_NOT_AVAILABLE);
  EXPECT_EQ(VorxOpenDevice(&devices[0]), nullptr);
  EXPECT_EQ(LastDriveError(), VORX_DEVICE_NOT_AVAILABLE);
}

// The state is asked of the drive each time: a failure that has passed is not its state.
TEST_F(Devices, TellTheStateThatTheDriveIsInNow) {
  VORX_DEVICE_HANDLE drive = OpenDrive('E');
  // Asks through the same handle on each call, so a remembered answer would show up in the checks
  // below.
  const auto state = [&] { return Returned<VORX_DEVICE_INFO>(VorxGetDeviceInfo(drive, 0))->state; };
  e_.StayBusy(1);
  // The drive is busy for the first question only, and the second must not repeat the old answer.
  EXPECT_EQ(state(), VORX_DEVICE_NOT_READY);
  EXPECT_EQ(state(), VORX_DEVICE_OK);
  e_.Inject({.opcode = Opcode::ReadDiscInformation, .sense = Sense::InternalFailure});
  // Uses up the injected failure in another call. The state asked for next must not carry it over.
  VorxGetNumTracks(drive);
  EXPECT_EQ(state(), VORX_DEVICE_OK);
}

TEST_F(Devices, TheLastDriveErrorOutlastsLookingTheDriveUp) {
  // A healthy drive would not cause this error, so its survival shows that none of the next calls
  // touched it.
  GetVorxAPI().SetLastDriveError(DriveError::DriveInUse);
  VORX_DEVICE_HANDLE drive = OpenDrive('E');
  VorxFreeMem(VorxGetDeviceInfo(drive, 0));
  VorxInitImageRecorder(OpenImageRecorder(), nullptr, 0, VORX_MEDIA_NONE);
  EXPECT_EQ(LastDriveError(), VORX_DEVICE_IN_USE);

  // Asking for the extended information does set the last error: to OK for a good handle, and to
  // not available for null.
  VorxFreeMem(VorxGetExtendedDeviceInfo(drive));
  EXPECT_EQ(LastDriveError(), VORX_DEVICE_OK);
  EXPECT_EQ(VorxGetExtendedDeviceInfo(nullptr), nullptr);
  EXPECT_EQ(LastDriveError(), VORX_DEVICE_NOT_AVAILABLE);
}

TEST_F(Devices, AnOldCallersRecordIsUpdatedWithinItsBounds) {
  // From here on the list comes in the older record layout, which is why the test reads it through
  // the old types.
  VorxSetExpectedAPIVersion(5554);
  const Returned<VORX_DEVICE_LIST> list(VorxGetAvailableDrivesEx(0, VORX_LIST_LONG_ADAPTER_NAME));
  VORX_OLD_DEVICE_INFO* old = reinterpret_cast<VORX_OLD_DEVICE_LIST*>(list.get())->devices;
  EXPECT_EQ(VorxUpdateDeviceInfo(reinterpret_cast<VORX_DEVICE_INFO*>(old), VORX_MEDIA_CD), 0);
  EXPECT_GT(old[0].write_speeds.count, 0u);
  // The neighbour's letter is intact, so updating the first record has not written beyond its end.
  EXPECT_EQ(old[1].drive_letter, 'f');
  // The step to the second record is taken on the old type, before the cast. After the cast, + 1
  // would advance by the size of the new record.
  EXPECT_NE(VorxOpenDevice(reinterpret_cast<VORX_DEVICE_INFO*>(old + 1)), nullptr);
}

TEST_F(Devices, ComeAndGoWhileTheirHandlesStayValid) {
  List().AddPendingAddress(AddressOf(e_));  // before the first scan, which finds it anyway
  EXPECT_EQ(Letters(), "ef-");
  // An address that is already listed does not lead to a second entry.
  List().AddPendingAddress(AddressOf(f_));
  EXPECT_EQ(Letters(), "ef-");

  VORX_DEVICE_HANDLE handle = OpenDrive('E');
  // The removal has to win over an announcement of the same address that no listing has taken up
  // yet.
  List().AddPendingAddress(AddressOf(e_));
  List().RemoveDriveByAddress(AddressOf(e_));
  EXPECT_EQ(Letters(), "f-");
  // The handle outlives the list entry: the call still returns a record, with a state that tells
  // the drive is gone.
  EXPECT_EQ(Returned<VORX_DEVICE_INFO>(VorxGetDeviceInfo(handle, 0))->state,
            VORX_DEVICE_NOT_AVAILABLE);

  // E returns to its place before F, although it was added last.
  List().AddPendingAddress(AddressOf(e_));
  EXPECT_EQ(Letters(), "ef-");
}

TEST_F(Devices, MayBeRemovedWhileAnotherThreadListsThem) {
  // Lists the drives once before the other thread starts to change them.
  Letters();
  std::thread plug_and_play([&] {
    for (int i = 0; i < 50; ++i) {
      List().RemoveDriveByAddress(AddressOf(e_));
      List().AddPendingAddress(AddressOf(e_));
    }
  });
  // E may be present or absent at each listing, so "ef-" and "f-" are both right. F and the image
  // recorder must be there in either case.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Letters().ends_with("f-"));
  plug_and_play.join();
  // Each round ends by adding E again, so after the join the full list is certain.
  EXPECT_EQ(Letters(), "ef-");
}

TEST_F(Devices, TheExamplePrintsLettersMediaAndSpeeds) {
  // The example is a process of its own and learns of the simulated drives through the environment
  // set in front of its command.
  const std::string output = MustRun(SimulatedDrive::Environment() + Program("list_drives"));
  for (const char* piece : {"E: ", "F: ", "writes: CD-R CD-RW", "DVD write speeds: ", "-: Image"}) {
    EXPECT_NE(output.find(piece), output.npos) << piece << " is not in\n" << output;
  }
}

TEST_F(Devices, TheFilterIsRestoredAndLinesNameTheFamilies) {
  CRecorderInfo& recorder = *FromHandle(OpenDrive('E'));
  // A filter that differs from the one the helper sets, so that the check after the scope can tell
  // restoring from doing nothing.
  SetMediumFilter(*recorder.GetDriver(), DISC_MEDIA_TYPE::CDR);
  {
    // Asked for any DVD, the helper narrows the filter to the kind expected below. Its destructor
    // puts the old filter back, which is why it has a scope of its own.
    const MediaTypeFilterHelper filter(&recorder, DISC_MEDIA_TYPE::DVD_ANY, true);
    EXPECT_EQ(GetMediumFilter(*recorder.GetDriver()), DISC_MEDIA_TYPE::DVD_P_R);
  }
  EXPECT_EQ(GetMediumFilter(*recorder.GetDriver()), DISC_MEDIA_TYPE::CDR);

  EXPECT_FALSE(recorder.Initialize(DISC_MEDIA_TYPE::CDR | DISC_MEDIA_TYPE::DVD_P, false));
  // The line is filled in even though Initialize has just answered false.
  const std::u16string& line = recorder.display_line();
  EXPECT_TRUE(line.starts_with(u"E: ") && line.ends_with(u"   [DVD,CD]")) << ToUtf8(line);
}

TEST_F(Devices, AScannedDeviceNamesItselfInAsMuchAsTheBufferHolds) {
  const FINDDeviceInfo device(AddressOf(e_));
  ASSERT_TRUE(device.IsValid());
  EXPECT_EQ(device.GetTarget(), e_.target());
  // The vendor is padded to 8 characters and the product to 16, with a space between them: 25 in
  // all.
  EXPECT_EQ(device.GetDisplayText(), u"VORX     SIMULATED DRIVE ");
  // A buffer of n characters gets at most n - 1 of the text and a closing 0. Size 13 holds the 9
  // characters up to the product and then "SIM"; size 1 holds just the 0, and size 0 has no room
  // even for that.
  const struct {
    size_t size;
    const char* expected;  // null: refused
  } kCases[] = {
      {0, nullptr},
      {1, ""},
      {5, "VORX"},
      {9, "VORX    "},
      {10, "VORX     "},
      {13, "VORX     SIM"},
      {40, "VORX     SIMULATED DRIVE "},
  };
  for (const auto& c : kCases) {
    // Filled with a visible character, so that a missing closing 0 would spoil the comparison.
    std::string buffer(c.size, '@');
    ASSERT_EQ(device.GetVendorProduct(buffer), c.expected != nullptr) << c.size;
    if (c.expected != nullptr) {
      EXPECT_STREQ(buffer.c_str(), c.expected) << c.size;
    }
  }

  std::u16string name(4, u'@');
  // Without a system name the copy still succeeds and gives an empty text.
  EXPECT_TRUE(device.CopySystemName(name));
  EXPECT_EQ(name[0], u'\0');
  FINDDeviceInfo copy = device;
  copy.SetSystemTexts(u"CdRom12", u"DVD drive");
  EXPECT_TRUE(copy.CopySystemName(name));
  // Four characters hold three of "CdRom12" and the closing 0.
  EXPECT_EQ(name, std::u16string(u"CdR\0", 4));
  EXPECT_FALSE(copy.CopySystemDescription({}));

  // No device answers at this target, so the object is invalid and its texts are refused or empty.
  const FINDDeviceInfo nothing({e_.host(), 7});
  std::string buffer(40, '@');
  EXPECT_FALSE(nothing.IsValid());
  EXPECT_FALSE(nothing.GetVendorProduct(buffer) || nothing.CopySystemName(name));
  EXPECT_EQ(nothing.GetDisplayText(), u"");
}

TEST_F(Devices, AStoredIdentityConnectsAgain) {
  TestSettings store;
  CSourceDriveInfo copy;
  // A default object has no driver; loading the stored identity is what connects it.
  EXPECT_EQ(copy.GetDriver(), nullptr);
  FromHandle(OpenImageRecorder())->SaveIdentity(store);
  copy.LoadIdentity(store);
  EXPECT_TRUE(copy.HasCapability(DriveProperty::IsImageRecorder));
  EXPECT_EQ(copy.GetAddressAndName(), u" Image Recorder");

  // A recorder's own section also keeps its letter and its speed.
  CRecorderInfo recorder;
  recorder.LoadIdentity(store);
  EXPECT_EQ(recorder.identity().host, 0);
  EXPECT_EQ(recorder.stored_drive_number(), -1);
  CRecorderInfo(FromHandle(OpenDrive('E'))->identity()).SaveIdentity(store);
  recorder.LoadIdentity(store);
  EXPECT_EQ(recorder.GetName(), FromHandle(OpenDrive('E'))->GetName());
  // The letter is stored as a number counted from A, so E is 4. The -1 above means that there is
  // none.
  EXPECT_EQ(recorder.stored_drive_number(), 'E' - 'A');
  EXPECT_EQ(recorder.stored_speed(), 1);
}

TEST_F(Devices, ABurnsRecordersAreLockedAndEjectedTogether) {
  CRecArray recorders;
  // A null recorder is refused with an exception, before the two real ones are added.
  EXPECT_THROW(recorders.Add(nullptr), BurnCDEx_t);
  for (char letter : {'E', 'F'}) recorders.Add(FromHandle(OpenDrive(letter)));

  // With the readiness check, E keeps its disc and stays shut; the empty F opens.
  recorders.EjectMarked(/*check_readiness=*/true, false, /*direct=*/false);
  EXPECT_FALSE(e_.State().tray_open);
  EXPECT_TRUE(f_.State().tray_open);
  f_.CloseTray();

  CDriveLocker other_program;
  ASSERT_EQ(other_program.Lock(recorders[1].driver(), true), DriveLockResult::Ok);
  const Milliseconds start = clock_.Now();
  // F is held by the other locker, so the call waits one second on the test clock and then returns
  // without an error. E it does get, as the refused lock below shows.
  recorders.LockDrives(true);
  EXPECT_EQ(clock_.Now() - start, Milliseconds(1000));
  EXPECT_EQ(recorders.LockTrays(), 1);
  EXPECT_EQ(other_program.Lock(recorders[0].driver(), true), DriveLockResult::HeldByOther);
  recorders.UnlockTrays(false);

  recorders.MarkAllForEject();
  // F keeps its mark but takes no part in the burn any more, so its tray has to stay shut.
  recorders[1].participates = false;
  recorders.EjectMarked(false, false, /*direct=*/true);
  EXPECT_TRUE(e_.State().tray_open);
  EXPECT_FALSE(f_.State().tray_open);
  // Ejecting clears the mark, so a second call would not open the tray again.
  EXPECT_FALSE(recorders[0].eject_mark);
}

TEST_F(Devices, AWaitForReadinessEndsWithTheDriveOrWithItsLimit) {
  CRecorderStatus loaded(FromHandle(OpenDrive('E')));
  CRecorderStatus empty(FromHandle(OpenDrive('F')));
  // Returns the milliseconds that passed on the test clock, with a limit of 10,000.
  const auto waited = [&](CRecorderStatus& status) {
    const Milliseconds start = clock_.Now();
    status.WaitUntilReady(Milliseconds(10000));
    return (clock_.Now() - start).count();
  };
  // A missing disc is an answer in itself, so there is nothing to wait for.
  EXPECT_EQ(waited(empty), 0);
  EXPECT_EQ(waited(loaded), 1000);  // it is asked a second time
  e_.StayBusy(100000);
  // The drive stays busy past the limit, and the wait ends exactly on it.
  EXPECT_EQ(waited(loaded), 10000);
  e_.Unplug();
  // A drive that has gone ends the wait early, long before the limit.
  EXPECT_LE(waited(loaded), 500);
  // None of the four waits may leave an entry in the error list, not even the one that ran out.
  EXPECT_TRUE(ERRMyList().IsEmpty()) << Errors();
}

TEST_F(Devices, TheImageRecorderTakesOneFileAtATime) {
  VORX_DEVICE_HANDLE image = OpenImageRecorder();
  // A null name asks the recorder to let go of its file.
  const auto attach = [&](VORX_DEVICE_HANDLE device, const char* name) {
    return VorxInitImageRecorder(device, name ? user_data_.Path(name).c_str() : nullptr, 0,
                                 VORX_MEDIA_CD);
  };
  // A real drive cannot take an output file, whatever the name.
  EXPECT_EQ(attach(OpenDrive('E'), "a.iso"), VORX_DEVICE_NOT_AVAILABLE);
  // There is no file to let go of yet, which counts as an error.
  EXPECT_EQ(attach(image, nullptr), VORX_DEVICE_ERROR);
  EXPECT_EQ(attach(image, "missing/a.iso"), VORX_DEVICE_ERROR);

  user_data_.Write("a.iso", "an old image");
  EXPECT_EQ(attach(image, "a.iso"), VORX_DEVICE_OK);
  // The first file has to be released before another can be attached.
  EXPECT_EQ(attach(image, "b.iso"), VORX_DEVICE_ERROR);
  EXPECT_EQ(attach(image, nullptr), VORX_DEVICE_OK);
  // Attaching alone does not touch the old content; nothing was written in between.
  EXPECT_EQ(user_data_.Read("a.iso"), "an old image");
  EXPECT_EQ(attach(image, "b.iso"), VORX_DEVICE_OK);  // left for the shutdown to close
}

// The checks before a burn take an output file that reads 1 for none attached.
TEST_F(Devices, TheImageRecorderHoldsAnEmptyDiscOfTheKindAskedFor) {
  VORX_DEVICE_HANDLE image = OpenImageRecorder();
  CDRDriver& driver = *FromHandle(image)->GetDriver();
  EXPECT_EQ(driver.GetProperty(DriveProperty::Host), VORX_IMAGE_RECORDER_HOST);
  // Where several kinds are asked for, the disc is a single one of them: any DVD gives the
  // 4,173,824 blocks of DVD_P_R9, and BD_R with CDR gives BD_R. At 2048 bytes a block, the
  // 2,295,104 of DVD_P_R are 4.7 GB.
  const struct {
    VORX_MEDIA_TYPE asked;
    VORX_MEDIA_TYPE held;
    uint32_t blocks;
  } cases[] = {
      {VORX_MEDIA_CD, VORX_MEDIA_CDR, 359'849},
      {VORX_MEDIA_DVD_P_R, VORX_MEDIA_DVD_P_R, 2'295'104},
      {VORX_MEDIA_DVD_ANY, VORX_MEDIA_DVD_P_R9, 4'173'824},
      {VORX_MEDIA_BD_R | VORX_MEDIA_CDR, VORX_MEDIA_BD_R, 12'219'392},
  };
  for (const auto& [asked, held, blocks] : cases) {
    // Each round starts with no file attached, thanks to the release at the end of the round
    // before.
    EXPECT_EQ(driver.GetProperty(DriveProperty::OutputFile), 1);
    ASSERT_EQ(VorxInitImageRecorder(image, user_data_.Path("a.iso").c_str(), 0, asked), 0);
    EXPECT_NE(driver.GetProperty(DriveProperty::OutputFile), 1);
    EXPECT_EQ(VorxGetCurrentMediumType(image), held);
    const Returned<VORX_DISC_INFO> disc(VorxGetCDInfo(image, 0));
    ASSERT_TRUE(disc) << asked;
    EXPECT_EQ(disc->free_blocks, blocks);
    EXPECT_EQ(disc->track_count, 0u);
    ASSERT_EQ(VorxInitImageRecorder(image, nullptr, 0, 0), VORX_DEVICE_OK);
  }

  // Neither changes the disc.
  for (const int32_t lock : {1, 0}) {
    EXPECT_EQ(VorxSetDeviceOption(image, VORX_DEVICE_OPTION_TRAY_LOCK, &lock), VORX_DEVICE_OK);
    EXPECT_EQ(VorxEjectLoadCD(image, true), VORX_DEVICE_OK);
    EXPECT_EQ(VorxIsDeviceReady(image), VORX_DEVICE_OK);
    // The disc of the last case is still reported, although its file has been released.
    EXPECT_EQ(VorxGetCurrentMediumType(image), VORX_MEDIA_BD_R);
  }
}

TEST_F(Devices, AnImageReplacesALongerOneWithAllItsParts) {
  const std::string block = RandomBytes(2048);
  user_data_.Write("a.iso", RandomBytes(3 * 2048, 2));
  // A second part of the old image. The new one fits into a single file, so this part must not
  // stay behind.
  user_data_.Write("a.iso.001", "more of the old image");
  VORX_DEVICE_HANDLE image = OpenImageRecorder();
  ASSERT_EQ(VorxInitImageRecorder(image, user_data_.Path("a.iso").c_str(), 0, VORX_MEDIA_CD), 0);

  CDRDriver& driver = *FromHandle(image)->GetDriver();
  int32_t first = 0;
  // The session announces one track of one block, and exactly that much is written below.
  ASSERT_EQ(driver.BeginSession({.tracks = {{.blocks = 1}}}), DriveError::Ok);
  driver.BeginTrack(0, first);
  driver.WriteSectors(block.data(), first, 1);
  driver.EndTrack();
  ASSERT_EQ(driver.EndSession(), DriveError::Ok);
  // Releases the file before its content is compared.
  ASSERT_EQ(VorxInitImageRecorder(image, nullptr, 0, 0), VORX_DEVICE_OK);
  // The old image was three blocks long, so leftovers would make the content longer. EXPECT_TRUE
  // keeps 2048 random bytes out of a failure message.
  EXPECT_TRUE(user_data_.Read("a.iso") == block);
  EXPECT_FALSE(Shell("test -e " + Quote(user_data_.Host("a.iso.001"))).ok());
}

}  // namespace
}  // namespace vorx::test
