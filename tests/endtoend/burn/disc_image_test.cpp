// VorxBurn of disc images: an ISO image burned to discs and to another image.
#include "burn/call/burn_preparation.h"
#include "burn/call/image_pass.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "foundation/files/split_file.h"
#include "imagecopy/image/image_compilation.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

// Burns one ISO image, which xorriso builds once for the suite, and checks that it arrives
// unchanged. BurnImage sends it through the public call to discs or to the image recorder, while
// the test of a burn by way of an image works with the routines beneath that call. Discs are
// judged by ExpectImageIn, which compares raw bytes first and then the extracted files. The source
// tree in made_ is shared by the tests, so they must leave it as it is.
class DiscImageBurn : public BurnTest {
 protected:
  static void SetUpTestSuite() {
    made_ = new TempFolder;
    made_->Write("tree/a.txt", RandomBytes(5000));
    made_->Write("tree/SUB/b.bin", RandomBytes(300000, 2));
    MustRun("cd " + Quote(made_->Host()) +
            " && xorriso -as mkisofs -quiet -R -J -o source.iso tree");
  }
  static void TearDownTestSuite() { delete made_; }

  // The record holds only a pointer, so the view is first copied into a terminated string that
  // lives until BurnRecord has returned.
  int32_t BurnImage(VORX_DEVICE_HANDLE device, std::u16string_view image, VORX_MEDIA_TYPE media) {
    const std::u16string name(image);
    const VORX_WRITE_IMAGE record = {.wide_file_name = name.c_str(), .media = media};
    return BurnRecord(device, VORX_FORMAT_IMAGE, &record);
  }

  // The disc begins with the image's bytes, and xorriso finds its files there.
  static void ExpectImageIn(const std::string& disc) {
    const std::string source = made_->Host("source.iso");
    // The comparison stops at the length of the source, because the disc's file may go on behind
    // the image.
    MustRun("cmp -n $(stat -c %s " + Quote(source) + ") " + Quote(source) + " " + Quote(disc));
    // The out folder lies in the shared made_, so what an earlier check extracted has to go first,
    // or the diff would compare stale files.
    MustRun("cd " + Quote(made_->Host()) + " && rm -rf out && xorriso -indev " + Quote(disc) +
            " -osirrox on -extract / out 2>/dev/null && diff -r tree out");
  }

  bool HoldsFile(std::string_view name) const {
    return Shell("test -e " + Quote(folder_.Host(name))).ok();
  }

  static TempFolder* made_;
  SimulatedDrive drive_{"empty"};
};

// Stays null until SetUpTestSuite runs, so nothing may use it during static initialization.
TempFolder* DiscImageBurn::made_ = nullptr;

TEST_F(DiscImageBurn, AnIsoImageBurnsToDiscsAndToAnImage) {
  const struct {
    const char* medium;
    VORX_MEDIA_TYPE media;
  } kDiscs[] = {{"cd-r", VORX_MEDIA_CD}, {"dvd+r", VORX_MEDIA_DVD_P_R}};
  for (const auto& disc : kDiscs) {
    SCOPED_TRACE(disc.medium);
    drive_.Insert(disc.medium);
    const VORX_DEVICE_HANDLE device = OpenDrive(drive_.letter());
    ASSERT_EQ(BurnImage(device, made_->Path("source.iso"), disc.media), VORX_BURN_OK) << log_;
    VorxCloseDevice(device);
    EXPECT_EQ(drive_.Refused(), "");
    ExpectImageIn(drive_.HostFile());
  }

  const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
  ASSERT_EQ(VorxInitImageRecorder(recorder, folder_.Path("copy.iso").c_str(), 0, VORX_MEDIA_CD), 0);
  ASSERT_EQ(BurnImage(recorder, made_->Path("source.iso"), VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  VorxInitImageRecorder(recorder, nullptr, 0, VORX_MEDIA_CD);
  // Unlike on a disc, the whole file is compared here: a copy that is longer or shorter than its
  // source fails too.
  MustRun("cmp " + Quote(made_->Host("source.iso")) + " " + Quote(folder_.Host("copy.iso")));
}

// Written by hand: the ISO image as the one track of a session written track at once.
TEST_F(DiscImageBurn, AnImageOfTheEnginesFormatBurnsItsTrack) {
  constexpr uint64_t kMode1 = 0;  // as image files record the mode
  const std::string iso = made_->Read("source.iso");
  // Builds a big-endian field from its last byte to its first, taking the low eight bits and
  // shifting each time. For be(32, 4) the index starts at 3, which receives 0x20, and the
  // remaining zeros give 00 00 00 20.
  const auto be = [](uint64_t value, int bytes) {
    std::string field(bytes, '\0');
    for (int i = bytes; i-- > 0; value >>= 8) field[i] = static_cast<char>(value);
    return field;
  };
  // Each chunk is a four-letter tag, a four-byte length and a payload, and the length counts the
  // payload alone. For ETN2 that is 8 + 8 + 2 + 2 + 4 + 4 + 4 = 32, for SINF it is 4 and for END!
  // it is 0. Whoever adds or widens a field must change the length with it.
  const std::string chunks = "ETN2" + be(32, 4) + be(0, 8) + be(iso.size(), 8) + be(0, 2) +
                             be(kMode1, 2) + be(0, 4) + be(0, 4) + be(0, 4) + "SINF" + be(4, 4) +
                             be(1, 4) + "END!" + be(0, 4);
  // The track's data comes first, so the chunks begin at offset iso.size(). The last twelve bytes,
  // a tag and an eight-byte number, record that offset.
  folder_.Write("own.vrn", iso + chunks + "VOR5" + be(iso.size(), 8));
  drive_.Insert("cd-r");
  const VORX_DEVICE_HANDLE device = OpenDrive(drive_.letter());
  ASSERT_EQ(BurnImage(device, folder_.Path("own.vrn"), VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  VorxCloseDevice(device);
  EXPECT_EQ(drive_.Refused(), "");
  ExpectImageIn(drive_.HostFile());
}

// The compilation of the ISO image stands for any that is burned by way of an image: the first pass
// writes it into the image, the second burns that image onto the disc.
TEST_F(DiscImageBurn, ABurnByWayOfAnImageLeavesTheCallersOutputAlone) {
  CDRDriver& recorder = *GetVorxAPI().GetImageRecorder().GetDriver();
  const VORX_DEVICE_HANDLE image_recorder = OpenImageRecorder();
  ASSERT_EQ(
      VorxInitImageRecorder(image_recorder, folder_.Path("caller.iso").c_str(), 0, VORX_MEDIA_CD),
      0);
  // This pointer is the reference for the checks below: a burn that swapped the caller's output
  // for another one would change it.
  void* attached = nullptr;
  ASSERT_EQ(recorder.GetPropertyPtr(DriveProperty::HasOutputFile, &attached), DriveError::Ok);
  ASSERT_NE(attached, nullptr);

  // The caller's output stays attached across both rounds, so the failing round also starts from
  // what the successful one left behind.
  for (const bool first_pass_fails : {false, true}) {
    SCOPED_TRACE(first_pass_fails ? "the image cannot be written" : "both passes");
    drive_.Insert("cd-r");
    const VORX_DEVICE_HANDLE device = OpenDrive(drive_.letter());
    // BurnThroughImage is called directly, so the test itself does the preparation before it and
    // resets the active recorder after it, ahead of closing the device.
    ASSERT_TRUE(PrepareRecorderForBurn(*FromHandle(device), VORX_BURN_WRITE));
    CSplittedImageFile source(made_->Path("source.iso"), /*write=*/false);
    CAPIImageCompilation image;
    ASSERT_TRUE(image.ReadImageFile(&source));
    image.PrepareImage({.block_size = 2048});
    image.AppendSession(1);
    BurnSettings settings;
    ApplyBurnFlagsToSettings(VORX_BURN_WRITE, settings, 1);
    CDummyProgress progress;
    // The image recorder writes only what is named as an image.
    const std::string between = first_pass_fails ? "between.bin" : "between.iso";
    const bool burned = BurnThroughImage(
        image, settings, progress, {.image_name = folder_.Path(between), .delete_image = true});
    GetVorxAPI().SetActiveBurnRecorder(nullptr);
    VorxCloseDevice(device);
    EXPECT_EQ(burned, !first_pass_fails);
    if (!first_pass_fails) ExpectImageIn(drive_.HostFile());
    // Holds for both rounds: delete_image removes the image after a successful burn, and a failed
    // first pass must not leave a file either.
    EXPECT_FALSE(HoldsFile(between));

    void* now_attached = nullptr;
    // The result needs no check: if the call fails and leaves the pointer null, the comparison
    // with the non-null attached fails.
    recorder.GetPropertyPtr(DriveProperty::HasOutputFile, &now_attached);
    EXPECT_EQ(now_attached, attached);
    EXPECT_EQ(recorder.GetProperty(DriveProperty::HasOutputFile) != 0, true);
    // The caller's file may be missing or empty, but must not have received any bytes. The
    // existence test comes first so that a missing file is not read.
    EXPECT_FALSE(HoldsFile("caller.iso") && folder_.Read("caller.iso").size() > 0);
  }
  VorxInitImageRecorder(image_recorder, nullptr, 0, VORX_MEDIA_CD);
}

TEST_F(DiscImageBurn, WhatCannotBeBurnedIsRefused) {
  const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
  ASSERT_EQ(VorxInitImageRecorder(recorder, folder_.Path("out.iso").c_str(), 0, VORX_MEDIA_CD), 0);
  // A footer that points past the file.
  folder_.Write("own.vrn", std::string(4096, 'x') + "VOR5" + std::string(8, '\xFF'));
  folder_.Write("sheet.cue",
                "FILE \"a.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
  // Each refusal must also leave a message that tells the user why, so `says` is text expected in
  // the log. The footer of own.vrn is eight 0xFF bytes, the largest 64-bit offset, in a file of
  // only 4096 + 4 + 8 = 4108 bytes.
  const struct {
    const char* name;
    const char* says;
  } kCases[] = {{"missing.iso", "missing.iso"}, {"own.vrn", "image"}, {"sheet.cue", "cue sheets"}};
  for (const auto& c : kCases) {
    // The cases share one recorder, so a refusal must also leave it fit to refuse the next file
    // for the right reason.
    EXPECT_EQ(BurnImage(recorder, folder_.Path(c.name), VORX_MEDIA_CD), VORX_BURN_FAILED) << c.name;
    EXPECT_TRUE(Logged(c.says)) << c.name << ": " << log_;
  }
  VorxInitImageRecorder(recorder, nullptr, 0, VORX_MEDIA_CD);
}

}  // namespace
}  // namespace vorx::test
