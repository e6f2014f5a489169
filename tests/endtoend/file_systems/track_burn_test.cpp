// Burns of tracks that the example program does not make.
#include "tests/endtoend/tracks/track_fixture.h"
#include "tests/support/dos_floppy.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/test_clocks.h"

namespace vorx::test {
namespace {

// Builds tracks directly through the library's interface, burns them to an image file or to a
// simulated drive, and examines the results with outside tools. Both ways of burning leave a link
// named "image" that leads to the result, so the checks after them work the same for either. They
// share one private Burn, which gathers the library's log lines in log_ for the failure messages
// and for the tests that look for a refusal's text.
constexpr uint32_t kIso = VORX_ISO_ISO9660 | VORX_ISO_JOLIET | VORX_ISO_ROCK_RIDGE;

class TrackBurn : public TrackTest {
 protected:
  // Both leave the result in "image".
  int32_t BurnToImage(const Track& track) {
    // Both names go first, so that output of an earlier burn cannot pass for this one's. The link
    // may be made before its target exists.
    Run("rm -f image image.iso && ln -s image.iso image");
    EXPECT_EQ(
        VorxInitImageRecorder(options_.device, temp_.Path("image.iso").c_str(), 0, VORX_MEDIA_CD),
        0);
    const int32_t result = Burn(options_.device, track, VORX_MEDIA_CD, 0);
    VorxInitImageRecorder(options_.device, nullptr, 0, VORX_MEDIA_CD);
    return result;
  }

  // Flags that a caller passes replace the default instead of adding to it: with
  // VORX_BURN_EXACT_MEDIA alone, the burn is not verified. Burn adds VORX_BURN_WRITE in either
  // case.
  int32_t BurnToDisc(const Track& track, const char* medium, VORX_MEDIA_TYPE media,
                     uint32_t flags = VORX_BURN_VERIFY) {
    drive_.Insert(medium);
    // "-f" replaces the link of the burn before, so one test can burn to several media in turn.
    Run("ln -sf " + Quote(drive_.HostFile()) + " image");
    const VORX_DEVICE_HANDLE device = OpenDrive(drive_.letter());
    const int32_t result = Burn(device, track, media, flags);
    VorxCloseDevice(device);
    EXPECT_EQ(drive_.Refused(), "");
    return result;
  }

  // Cuts the boot image out of the disc, as "boot.img".
  void ExtractBootImage() {
    // 7-Zip puts boot images in a folder named "[BOOT]". The question marks stand for the
    // brackets, which the shell would read as a set of characters. The old folder goes first,
    // since cp can write to "boot.img" only if the pattern finds a single image.
    Run("rm -rf boot && 7zz x -tiso -oboot image && cp boot/?BOOT?/*.img boot.img");
  }

  // The volume must first pass fsck.fat, which changes nothing with "-n". The comparison then
  // covers both directions, as diff also reports files that only one side has.
  void ExpectFat(const std::string& image, const std::string& folder) {
    Run("fsck.fat -n " + image + " && rm -rf fat && mkdir fat && mcopy -s -i " + image +
        " '::*' fat && diff -r fat " + folder);
  }

  JumpingClock clock_;
  SimulatedDrive drive_{"empty"};
  std::string log_;

 private:
  int32_t Burn(VORX_DEVICE_HANDLE device, const Track& track, VORX_MEDIA_TYPE media,
               uint32_t flags) {
    // The log and the poll count start afresh with each burn. The count lives in the lambda, so a
    // new lambda starts at 0, and poll 2001 is the first to answer true.
    log_.clear();
    // A wait that nothing ends must not hang the test.
    on_idle_ = [polls = 0]() mutable { return ++polls > 2000; };
    // The log callback captures nothing, since the library takes a plain function pointer; log_
    // reaches it through user_data.
    const VORX_PROGRESS progress = {.on_log_line =
                                        [](void* log, int32_t, const VORX_WCHAR* text) {
                                          *static_cast<std::string*>(log) += ToUtf8(text) + "\n";
                                        },
                                    .user_data = &log_};
    const VORX_WRITE_DISC disc = {.iso_track = track.get(), .media = media};
    return VorxBurn(device, VORX_FORMAT_ISO_AUDIO, &disc, VORX_BURN_WRITE | flags, 0, &progress);
  }
};

// With VORX_ISO_FAT alone there is no ISO 9660 around the volume: the FAT tools open the result
// from its first byte. The same track serves both burns.
TEST_F(TrackBurn, FatIsTheWholeOutput) {
  const Track track(VorxCreateIsoTrackEx(MakeRecords(SampleTree(255)), u"Data", VORX_ISO_FAT));
  ASSERT_EQ(BurnToImage(track), VORX_BURN_OK) << log_;
  ExpectFat("image", "in");
  ASSERT_EQ(BurnToDisc(track, "dvd-ram:4096", VORX_MEDIA_DVD_RAM), VORX_BURN_OK) << log_;
  ExpectFat("image", "in");
}

// The disc itself shows the first tree in all four cases. The boot image holds the second tree
// with VORX_ISO_FAT, but the first with VORX_ISO_SHARED_FAT_BOOT_IMAGE, although a second tree is
// given then too.
TEST_F(TrackBurn, AFatBootImageIsMadeOfEitherTree) {
  ISO_ITEM_RECORD* first =
      MakeRecords({{"EFI/A long name", RandomBytes(5000)}, {"empty", ""}}, "first");
  ISO_ITEM_RECORD* second = MakeRecords({{"second.txt", RandomBytes(3000, 2)}}, "second");
  for (const uint32_t udf : {0u, uint32_t{VORX_ISO_UDF}}) {
    for (const bool shared : {false, true}) {
      SCOPED_TRACE(testing::Message() << "udf " << udf << ", shared " << shared);
      const uint32_t kind = shared ? VORX_ISO_SHARED_FAT_BOOT_IMAGE : VORX_ISO_FAT;
      const ISO_TRACK_DESCRIPTION description{
          .rootItem = first, .secondRootItem = second, .name = "Boot", .flags = kIso | udf | kind};
      // With VORX_ISO_USE_DESCRIPTION, the second argument is a description instead of a name, and
      // the trees come from it, so the first argument stays null.
      const Track track(VorxCreateIsoTrackEx(nullptr, &description, VORX_ISO_USE_DESCRIPTION));
      VorxIsoTrackSetBootOptions(track.get(), VORX_BOOT_FLOPPY_1440, 0, nullptr, nullptr, 1, 0x7C0);
      // On this disc the revision changes, so the tracks are prepared a second time.
      ASSERT_EQ(udf ? BurnToDisc(track, "bd-r", VORX_MEDIA_BD) : BurnToImage(track), VORX_BURN_OK)
          << log_;

      ExtractWithXorriso();
      Run("diff -r first out");
      // The folder that xorriso filled goes first, or its files could hide what is missing from
      // the UDF side.
      if (udf) Run("rm -r out && 7zz x -tudf -oout image && diff -r first out");
      ExtractBootImage();
      ExpectFat("boot.img", shared ? "first" : "second");
    }
  }
}

// As a floppy, the image must arrive byte for byte. As a hard disk it is changed, which shows in
// the paths of AUTODOS7.BAT. The copy "before" is made ahead of both burns, to prove at the end
// that the source file was left alone.
TEST_F(TrackBurn, ADosFloppyIsAdaptedOnTheDiscOnly) {
  const std::u16string floppy = MakeDosFloppy(temp_, "DosBootimage.IMA");
  Run("cp DosBootimage.IMA before");
  const Track track(VorxCreateIsoTrackEx(MakeRecords({{"file", "content"}}), u"Boot", kIso));

  VorxIsoTrackSetBootOptions(track.get(), VORX_BOOT_FLOPPY_1440, 0, nullptr, floppy.c_str(), 1,
                             0x7C0);
  ASSERT_EQ(BurnToImage(track), VORX_BURN_OK) << log_;
  ExtractBootImage();
  Run("cmp boot.img before");

  VorxIsoTrackSetBootOptions(track.get(), VORX_BOOT_HARD_DISK, 0, nullptr, floppy.c_str(), 1,
                             0x7C0);
  ASSERT_EQ(BurnToDisc(track, "cd-r", VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  EXPECT_TRUE(Mentions(Run("isoinfo -d -i image"), {"Hard Disk Emulation"}));
  // Without a partition table, 7-Zip cannot tell how long the image is.
  Run("dd if=image of=boot.img bs=2048 count=720 skip=$(isoinfo -d -i image | awk '/Bootoff/ "
      "{print $3}')");
  // The 720 sectors of 2048 bytes that dd copied are 1,474,560 bytes, the size of a 1.44 MB
  // floppy. They start at the sector in the third field of isoinfo's "Bootoff" line.
  EXPECT_EQ(ReadFromFloppy(temp_, "boot.img", "AUTODOS7.BAT"),
            "PATH C:\\;C:\\DOS\r\nREM STARTQX.COM\r\n");
  Run("cmp DosBootimage.IMA before");
}

TEST_F(TrackBurn, IsolinuxWithoutItsConfigurationFailsWithItsEntry) {
  Run("cp /usr/lib/ISOLINUX/isolinux.bin loader");
  const std::u16string loader = temp_.Path("loader");
  const Track track(VorxCreateIsoTrackEx(MakeRecords({{"file", "content"}}), u"Boot", kIso));
  VorxIsoTrackSetBootOptions(track.get(), VORX_BOOT_NO_EMULATION, VORX_BOOT_PLATFORM_X86, nullptr,
                             loader.c_str(), 4, 0x7C0);
  EXPECT_EQ(BurnToImage(track), VORX_BURN_FAILED);
  EXPECT_TRUE(Mentions(user_data_.Read("VorxHistory.log"),
                       {"ISOLINUX 1 File APIIsoCompilation", "isolinux.cfg"}));
  Run("test ! -s image.iso");
}

// The track names no revision, and the medium decides. The second burn uses the same track, so it
// also shows that the 2.60 of the first does not stick to it.
TEST_F(TrackBurn, AMultisessionBluRayGetsUdf260Unasked) {
  const Track track(
      VorxCreateIsoTrackEx(MakeRecords({{"file", "content"}}), u"Data", VORX_ISO_UDF));
  ASSERT_EQ(BurnToDisc(track, "bd-r", VORX_MEDIA_BD), VORX_BURN_OK) << log_;
  EXPECT_TRUE(Mentions(Run("udfinfo image"), {"udfwriterev=2.60"}));
  ASSERT_EQ(BurnToDisc(track, "dvd+r", VORX_MEDIA_DVD_ANY), VORX_BURN_OK) << log_;
  EXPECT_TRUE(Mentions(Run("udfinfo image"), {"udfwriterev=1.02"}));
}

// One track goes through three refusals, and its settings add up: the revision set for the second
// is still there for the third. Each ends with a look at the disc, which must hold nothing.
TEST_F(TrackBurn, RefusedUdfSettingsLeaveTheDiscBlank) {
  const Track track(
      VorxCreateIsoTrackEx(MakeRecords({{"file", "content"}}), u"Data", VORX_ISO_UDF));
  EXPECT_EQ(BurnToDisc(track, "cd-r", VORX_MEDIA_CD | VORX_MEDIA_BD, VORX_BURN_EXACT_MEDIA),
            VORX_BURN_FAILED);
  EXPECT_TRUE(Mentions(log_, {"The UDF revision and partition type do not suit this disc."}));
  Run("test ! -s image");

  VorxSetDesiredUDFRevision(track.get(), VORX_UDF_REVISION_250);
  // Only message boxes get an answer of their own. For these, data points to the box, and the
  // button is both stored in it and returned.
  on_dialog_ = [](int32_t request, intptr_t data, intptr_t) -> int32_t {
    if (request != VORX_DIALOG_MESSAGE_BOX) return VORX_ANSWER_DEFAULT;
    return reinterpret_cast<VORX_MESSAGE_BOX*>(data)->answer = VORX_BUTTON_CANCEL;
  };
  EXPECT_EQ(BurnToDisc(track, "dvd+r", VORX_MEDIA_DVD_ANY), VORX_BURN_ABORTED) << log_;
  Run("test ! -s image");

  // The dialog handler still answers Cancel, yet the result is now a failure instead of an abort:
  // these settings are refused whatever the user would say.
  VorxSetDesiredUDFPartitionType(track.get(), VORX_UDF_PARTITION_SPARABLE);
  EXPECT_EQ(BurnToDisc(track, "dvd+r", VORX_MEDIA_DVD_ANY), VORX_BURN_FAILED);
  EXPECT_TRUE(Mentions(log_, {"A sparable UDF partition cannot be part of a multisession disc."}));
  Run("test ! -s image");
}

}  // namespace
}  // namespace vorx::test
