// Discs copied from one simulated drive to another through VorxBurn: a CD of audio with its
// pauses, index marks, ISRC, catalogue number and CD-TEXT and a data session behind it, DVDs and
// BDs of several sessions; and the failures of a copy.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "contracts/drive/drive_driver.h"
#include "core/cd_text/cd_text_info.h"
#include "formats/mmc/codes.h"
#include "platform/module.h"
#include "tests/support/library_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

constexpr uint32_t kAudioBlock = 2352;
constexpr uint32_t kDataBlock = 2048;
constexpr uint32_t kCopy = VORX_BURN_WRITE | VORX_BURN_NO_EJECT;
// How often a drive answers "long write in progress" to hold a write up for about a second.
constexpr uint32_t kHeldWrites = 50;

std::string Tone(int seed, uint32_t blocks) {
  std::string samples(size_t{blocks} * kAudioBlock, '\0');
  for (size_t frame = 0; frame < samples.size() / 4; ++frame) {
    for (int channel = 0; channel < 2; ++channel) {
      const double hertz = 220.0 * (seed + 1) + 110.0 * channel;
      const auto value = static_cast<int16_t>(
          9000 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(frame) / 44100));
      samples[frame * 4 + channel * 2] = static_cast<char>(value & 0xFF);
      samples[frame * 4 + channel * 2 + 1] = static_cast<char>((value >> 8) & 0xFF);
    }
  }
  return samples;
}

struct Track {
  std::string content;
  TrackPlan plan;
};

class DiscCopyTest : public LibraryTest {
 protected:
  void TearDown() override {
    for (VORX_DEVICE_HANDLE device : devices_) VorxCloseDevice(device);
    LibraryTest::TearDown();
  }

  // Writes the sessions one after the other through the MMC driver, as a burn would.
  void WriteSession(SimulatedDrive& drive, SessionPlan plan, const std::vector<std::string>& data) {
    platform::Module module = platform::Module::Load(u"kelmmc.dll");
    const std::unique_ptr<CDRDriver> driver(module.Find<ConnectDriveFunction>(kConnectDriveName)(
        {drive.host(), drive.target()}, kDriverVersion));
    ASSERT_EQ(driver->BeginSession(plan), DriveError::Ok);
    for (size_t i = 0; i < plan.tracks.size(); ++i) {
      int32_t start = 0;
      ASSERT_EQ(driver->BeginTrack(i, start), DriveError::Ok);
      const uint32_t block = GetTrackModeBlockSize(plan.tracks[i].mode);
      ASSERT_EQ(driver->WriteSectors(data[i].data(), start,
                                     static_cast<uint32_t>(data[i].size() / block)),
                DriveError::Ok);
      ASSERT_EQ(driver->EndTrack(), DriveError::Ok);
    }
    ASSERT_EQ(driver->EndSession(), DriveError::Ok);
    ASSERT_EQ(drive.Refused(), "");
  }

  std::string IsoImage(const std::string& name) {
    temp_.Write(name + "/README", "session of " + name + "\n");
    temp_.Write(name + "/blob.bin", RandomBytes(150000));
    MustRun("xorriso -as mkisofs -quiet -J -R -o " + Quote(temp_.Host(name + ".iso")) + " " +
            Quote(temp_.Host(name)));
    std::string image = temp_.Read(name + ".iso");
    image.resize((image.size() + kDataBlock - 1) / kDataBlock * kDataBlock);
    return image;
  }

  // Three audio tracks, the second with a pause of its own and index marks, with CD-TEXT, ISRC
  // and a catalogue number; then a data session.
  void WriteAudioAndDataCd(SimulatedDrive& drive, bool with_data = true) {
    CDTextInfo texts;
    texts.SetAlbumTexts(u"Copied Album", u"Band");
    SessionPlan audio = {
        .close_disc = false, .cd_writing = CdWriting::CueSheet, .mcn = "0123456789012"};
    std::vector<std::string> samples;
    for (int i = 0; i < 3; ++i) {
      samples.push_back(Tone(i, 400 + 50 * i));
      texts.AddTrack(FromUtf8("Track " + std::to_string(i + 1)), u"Someone");
      audio.tracks.push_back(
          {.mode = TRM_AUDIO_NOPRE,
           .pause_blocks = i == 1 ? 75u : 150u,
           .blocks = static_cast<uint32_t>(samples.back().size() / kAudioBlock),
           .index_marks = i == 1 ? std::vector<uint32_t>{100, 300} : std::vector<uint32_t>{},
           .isrc = "DEXY0123456" + std::to_string(i)});
    }
    const auto packs = texts.GetPackBuffer();
    audio.cd_text.assign(packs.begin(), packs.end());
    WriteSession(drive, audio, samples);
    if (!with_data) return;
    const std::string image = IsoImage("second");
    SessionPlan data = {.close_disc = false};
    data.tracks.push_back({.mode = TRM_DATA_MODE1,
                           .pause_blocks = 150,
                           .blocks = static_cast<uint32_t>(image.size() / kDataBlock)});
    WriteSession(drive, data, {image});
  }

  VORX_DEVICE_HANDLE Open(const SimulatedDrive& drive) {
    VORX_DEVICE_HANDLE device = OpenDrive(drive.letter());
    EXPECT_NE(device, nullptr);
    devices_.push_back(device);
    return device;
  }

  int32_t Copy(const SimulatedDrive& source, const SimulatedDrive& target,
               VORX_WRITE_COPY record = {.on_the_fly = 1}) {
    record.source = Open(source);
    if (record.media == VORX_MEDIA_NONE) record.media = VorxGetCurrentMediumType(record.source);
    record.options[VORX_COPY_CD_TEXT] = 1;
    record.options[VORX_COPY_INDEX_MARKS] = 1;
    log_.clear();
    return VorxBurn(Open(target), VORX_FORMAT_COPY, &record, kCopy, 0, &progress_);
  }

  // The drive's cue sheet, without the name of its file.
  static std::string Cue(const SimulatedDrive& drive) {
    return MustRun("grep -v '^FILE' " + Quote(drive.HostCueFile()));
  }

  static std::string CdInfo(const SimulatedDrive& drive) {
    return MustRun("cd-info --no-device-info --no-disc-mode --cue-file " +
                   Quote(drive.HostCueFile()) + " 2>&1 | sed -e '/^cd-info version/,/^$/d'");
  }

  std::vector<VORX_DEVICE_HANDLE> devices_;
  const TempFolder temp_;
  std::string log_;
  std::function<bool()> aborted_ = [] { return false; };
  const VORX_PROGRESS progress_ = {.is_aborted = [](void* self) -> VORX_BOOL {
                                     return static_cast<DiscCopyTest*>(self)->aborted_();
                                   },
                                   .on_log_line =
                                       [](void* self, int32_t, const VORX_WCHAR* text) {
                                         static_cast<DiscCopyTest*>(self)->log_ +=
                                             ToUtf8(text) + "\n";
                                       },
                                   .on_phase_text =
                                       [](void* self, const VORX_WCHAR* text) {
                                         static_cast<DiscCopyTest*>(self)->on_phase_(ToUtf8(text));
                                       },
                                   .user_data = this};
  std::function<void(const std::string&)> on_phase_ = [](const std::string&) {};
};

TEST_F(DiscCopyTest, CopiesATwoSessionCdWithItsCodesAndTexts) {
  SimulatedDrive source("cd-r");
  SimulatedDrive target("cd-r");
  WriteAudioAndDataCd(source);
  ASSERT_EQ(Copy(source, target), VORX_BURN_OK) << Errors() << log_;
  EXPECT_EQ(target.Refused(), "");
  EXPECT_EQ(CdInfo(target), CdInfo(source));
  const std::string cue = Cue(source);
  for (const char* line : {"CATALOG 0123456789012", "ISRC DEXY01234561", "INDEX 03"}) {
    EXPECT_NE(cue.find(line), std::string::npos) << line << " in\n" << cue;
  }
  EXPECT_EQ(Cue(target), cue);
  EXPECT_TRUE(target.ReadBlocks(0, 20000) == source.ReadBlocks(0, 20000));
  EXPECT_EQ(MustRun("cmp " + Quote(source.HostCdTextFile()) + " " + Quote(target.HostCdTextFile())),
            "");
}

TEST_F(DiscCopyTest, ADamagedImageFailsTheSecondPass) {
  SimulatedDrive source("cd-r");
  SimulatedDrive target("cd-r");
  WriteAudioAndDataCd(source, /*with_data=*/false);
  const std::u16string image = temp_.Path("copy.vrn");
  std::string phases;
  // The second pass begins by checking the discs, once the image is written and read.
  int checks = 0;
  on_phase_ = [&](const std::string& text) {
    phases += text + "\n";
    if (text == "Checking discs" && ++checks == 2) {
      std::filesystem::resize_file(temp_.Host("copy.vrn"), 100000);
    }
  };
  EXPECT_EQ(Copy(source, target, {.image_file_name = image.c_str(), .delete_image = 1}),
            VORX_BURN_FAILED)
      << phases;
  EXPECT_EQ(target.CommandCount(mmc::Opcode::Write10), 0u) << phases;
  EXPECT_FALSE(std::filesystem::exists(temp_.Host("copy.vrn")));
  EXPECT_FALSE(source.State().removal_prevented);
}

// A CD of one session and one of two, through the engine's image, which holds one session. Each
// case starts the library anew: it keeps a handle of each drive from its start to its end, and
// would meet drives made again within one test as drives that were unplugged.
class CdCopyThroughImageTest : public DiscCopyTest, public testing::WithParamInterface<bool> {};

TEST_P(CdCopyThroughImageTest, CopiesTheCdAndTheImageIsGoneAfterwards) {
  SimulatedDrive source("cd-r");
  SimulatedDrive target("cd-r");
  WriteAudioAndDataCd(source, /*with_data=*/GetParam());
  const std::u16string image = temp_.Path("copy.vrn");
  ASSERT_EQ(Copy(source, target, {.image_file_name = image.c_str(), .delete_image = 1}),
            VORX_BURN_OK)
      << Errors() << log_;
  EXPECT_EQ(target.Refused(), "");
  EXPECT_EQ(Cue(target), Cue(source));
  EXPECT_EQ(CdInfo(target), CdInfo(source));
  EXPECT_TRUE(target.ReadBlocks(0, 20000) == source.ReadBlocks(0, 20000));
  EXPECT_EQ(MustRun("cmp " + Quote(source.HostCdTextFile()) + " " + Quote(target.HostCdTextFile())),
            "");
  EXPECT_FALSE(std::filesystem::exists(temp_.Host("copy.vrn")));
}

INSTANTIATE_TEST_SUITE_P(Sessions, CdCopyThroughImageTest, testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "AudioAndData" : "AudioAlone");
});

// The example program.
TEST_F(DiscCopyTest, TheExampleCopiesACdAndRefusesWhatItCannot) {
  SimulatedDrive source("cd-r");
  SimulatedDrive target("cd-r");
  WriteAudioAndDataCd(source);
  const std::string program = SimulatedDrive::Environment() + " " + Program("copy_disc");
  MustRun(program + " E: F: 2>&1");
  EXPECT_EQ(target.Refused(), "");
  EXPECT_EQ(Cue(target), Cue(source));
  EXPECT_EQ(CdInfo(target), CdInfo(source));

  const struct {
    std::string arguments;
    std::string says;
  } cases[] = {{"E:", "a source and a target"},
               {"E: E:", "the same drive"},
               {"E: image.iso", "must be drives"},
               {"--via-image", "needs a file"},
               {"--logical E: F:", "holds no UDF disc that is copied by its files"},
               {"E: F:", "Please insert an empty disc"}};  // F: holds the copy now
  for (const auto& [arguments, says] : cases) {
    SCOPED_TRACE(arguments);
    const ShellResult result = Shell(program + " " + arguments + " 2>&1");
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.output.find(says), std::string::npos) << result.output;
  }
}

TEST_F(DiscCopyTest, AnUnreadableBlockFailsTheCopyWithItsTime) {
  SimulatedDrive source("cd-r");
  SimulatedDrive target("cd-r");
  WriteAudioAndDataCd(source);
  source.FailReads(12975 + 20);
  EXPECT_EQ(Copy(source, target), VORX_BURN_FAILED);
  EXPECT_NE(log_.find("Unrecoverable read error at \n02:55.20"), std::string::npos) << log_;
  EXPECT_FALSE(target.State().removal_prevented);
  EXPECT_FALSE(source.State().removal_prevented);
}

TEST_F(DiscCopyTest, ABlankOriginalIsEjectedWithItsMessage) {
  SimulatedDrive source("cd-r");
  SimulatedDrive target("cd-r");
  EXPECT_EQ(Copy(source, target), VORX_BURN_FAILED);
  EXPECT_NE(log_.find("Disc blank or invalid. Need valid original disc."), std::string::npos)
      << log_;
  EXPECT_TRUE(source.State().tray_open);
  EXPECT_EQ(target.CommandCount(mmc::Opcode::Write10), 0u);
}

TEST_F(DiscCopyTest, AnAbortEndsTheCopyAndUnlocksBothDrives) {
  SimulatedDrive source("cd-r");
  SimulatedDrive target("cd-r");
  WriteAudioAndDataCd(source);
  // Once the target has begun to write, whatever the size of the pieces it is given. The target
  // holds its first write up for a while, answering "long write in progress", so that a fast copy
  // cannot end before the abort is asked for.
  target.Inject(
      {.opcode = mmc::Opcode::Write10, .sense = Sense::LongWriteInProgress, .times = kHeldWrites});
  aborted_ = [&] { return target.CommandCount(mmc::Opcode::Write10) > 0; };
  EXPECT_EQ(Copy(source, target), VORX_BURN_ABORTED) << log_;
  EXPECT_FALSE(target.State().removal_prevented);
  EXPECT_FALSE(source.State().removal_prevented);
}

TEST_F(DiscCopyTest, ACopyThroughAnImageNeedsTheImagesName) {
  SimulatedDrive source("cd-r");
  SimulatedDrive target("cd-r");
  WriteAudioAndDataCd(source);
  EXPECT_EQ(Copy(source, target, {.on_the_fly = 0, .image_file_name = u""}),
            VORX_BURN_MEDIUM_REFUSED);
  EXPECT_EQ(Copy(source, target, {.on_the_fly = 0}), VORX_BURN_MEDIUM_REFUSED);
  EXPECT_EQ(target.CommandCount(mmc::Opcode::Write10), 0u);
}

// Sessions of data, each an ISO 9660 volume of its own.
class MultisessionCopyTest : public DiscCopyTest, public testing::WithParamInterface<const char*> {
 protected:
  void WriteSessions(SimulatedDrive& drive, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string image = IsoImage("session" + std::to_string(i));
      SessionPlan plan = {.close_disc = false};
      plan.tracks.push_back(
          {.mode = TRM_DATA_MODE1, .blocks = static_cast<uint32_t>(image.size() / kDataBlock)});
      WriteSession(drive, plan, {image});
    }
  }

  // "session number start blocks" for each track, with the volume that xorriso finds there.
  std::string Layout(const SimulatedDrive& drive) {
    const Returned<VORX_DISC_INFO> disc(VorxGetCDInfo(Open(drive), 0));
    if (disc == nullptr) return "no disc";
    std::string layout;
    for (uint32_t i = 0; i < disc->track_count; ++i) {
      const VORX_TRACK_INFO& track = disc->tracks[i];
      layout += std::to_string(track.session) + " " + std::to_string(track.number) + " " +
                std::to_string(track.start_block) + " " + std::to_string(track.block_count) + "\n";
      layout += MustRun("xorriso -indev " + Quote(drive.HostFile()) + " -load sbsector " +
                        std::to_string(track.start_block) + " -find / -type f 2>/dev/null");
    }
    return layout;
  }
};

// Such a disc asks for a copy by its files, but holds ISO 9660 volumes only: it is copied by its
// blocks.
TEST_P(MultisessionCopyTest, CopiesEverySessionWhereItLies) {
  SimulatedDrive source(GetParam());
  SimulatedDrive target(GetParam());
  WriteSessions(source, 3);
  ASSERT_EQ(Copy(source, target), VORX_BURN_OK) << Errors() << log_;
  EXPECT_EQ(target.Refused(), "");
  const std::string layout = Layout(source);
  EXPECT_NE(layout.find("3 3 "), std::string::npos) << layout;
  EXPECT_EQ(Layout(target), layout);
  MustRun("cmp " + Quote(source.HostFile()) + " " + Quote(target.HostFile()));
}

TEST_P(MultisessionCopyTest, CopiesEverySessionThroughAnImage) {
  SimulatedDrive source(GetParam());
  SimulatedDrive target(GetParam());
  WriteSessions(source, 3);
  const std::u16string image = temp_.Path("copy.vrn");
  ASSERT_EQ(Copy(source, target, {.image_file_name = image.c_str(), .delete_image = 1}),
            VORX_BURN_OK)
      << Errors() << log_;
  EXPECT_EQ(target.Refused(), "");
  EXPECT_EQ(Layout(target), Layout(source));
  MustRun("cmp " + Quote(source.HostFile()) + " " + Quote(target.HostFile()));
  EXPECT_FALSE(std::filesystem::exists(temp_.Host("copy.vrn")));
}

TEST_F(MultisessionCopyTest, ACopyProtectedDvdIsNotRead) {
  SimulatedDrive source("dvd+r");
  SimulatedDrive target("dvd+r");
  WriteSessions(source, 1);
  // The copyright information of every DVD structure asked for: CSS.
  source.ForgeReply(mmc::Opcode::ReadDiscStructure, {0, 6, 0, 0, 1, 0, 0, 0});
  EXPECT_EQ(Copy(source, target), VORX_BURN_FAILED);
  EXPECT_NE(log_.find("This DVD is copy-protected and cannot be read"), std::string::npos) << log_;
  EXPECT_EQ(target.CommandCount(mmc::Opcode::Write10), 0u);
}

INSTANTIATE_TEST_SUITE_P(Media, MultisessionCopyTest, testing::Values("dvd+r", "bd-r"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           std::erase(name, '+');
                           return name;
                         });

class UdfCopyTest : public MultisessionCopyTest {
 protected:
  // A UDF volume of the files in "udf", one of which, "c", lies in two pieces: it is written
  // after "a", which lay between the start and "b", is deleted, and is larger than what "a" left.
  std::string FragmentedUdfVolume() {
    temp_.Write("parts/a", RandomBytes(6000000, 1));
    temp_.Write("parts/b", RandomBytes(18000000, 2));
    temp_.Write("parts/c", RandomBytes(10000000, 3));
    temp_.Write("parts/empty", "");
    temp_.Write("parts/manual.txt", RandomBytes(5000, 4));
    const std::string image = Quote(temp_.Host("udf.img"));
    MustRun("truncate -s 32M " + image + " && mkudffs -b 2048 --media-type=hd --label=LOGICAL " +
            "--uuid=0123456789abcdef " + image + " >/dev/null");
    const std::string client =
        "cd " + Quote(temp_.Host("parts")) + " && timeout 120 udfclient -W -b 2048 " + image +
        " >/dev/null 2>&1 <<'END'\n" + "cd 0123456789abcdefLinuxUDF:LOGICAL:LOGICAL:LinuxUDF\n";
    MustRun(client + "put a\nput b\nmkdir docs\ncd docs\nput empty\nput manual.txt\nEND");
    MustRun(client + "rm a\nEND");
    MustRun(client + "put c\nEND");
    MustRun("cd " + Quote(temp_.Host()) + " && mkdir -p udf/docs && cd parts && mv b c ../udf && " +
            "mv empty manual.txt ../udf/docs");
    return temp_.Read("udf.img");
  }

  // A session of ISO 9660, and one of UDF behind it.
  void WriteUdfDisc(SimulatedDrive& drive) {
    WriteSessions(drive, 1);
    const std::string image = FragmentedUdfVolume();
    const std::string c = temp_.Read("udf/c");
    const size_t last = (c.size() - 1) / kDataBlock;
    ASSERT_NE(BlockOf(image, c) + last,
              BlockOf(image, std::string_view(c).substr(last * kDataBlock)))
        << "c lies in one piece";
    SessionPlan plan = {.close_disc = false};
    plan.tracks.push_back(
        {.mode = TRM_DATA_MODE1, .blocks = static_cast<uint32_t>(image.size() / kDataBlock)});
    WriteSession(drive, plan, {image});
  }

  // Whether the disc holds the files of "udf".
  void ExpectTheFiles(const SimulatedDrive& drive) {
    const std::string udf = MustRun("udfinfo " + Quote(drive.HostFile()) + " 2>&1");
    EXPECT_NE(udf.find("label=LOGICAL"), std::string::npos) << udf;
    MustRun("cd " + Quote(temp_.Host()) + " && rm -rf copied && mkdir copied && cd copied && " +
            "7zz x -bd -y " + Quote(drive.HostFile()) + " >/dev/null");
    EXPECT_EQ(MustRun("diff -r " + Quote(temp_.Host("udf")) + " " + Quote(temp_.Host("copied"))),
              "");
  }

  // The block of the disc's data where these bytes of a whole block lie.
  static size_t BlockOf(const std::string& disc, std::string_view bytes) {
    return disc.find(bytes.substr(0, kDataBlock)) / kDataBlock;
  }
};

// A DVD+R of two sessions, whose last holds a UDF volume, is copied by its files: the copy is one
// new UDF volume that holds the same files.
TEST_F(UdfCopyTest, CopiesTheFilesOfAUdfDisc) {
  SimulatedDrive source("dvd+r");
  SimulatedDrive target("dvd+r");
  WriteUdfDisc(source);
  ASSERT_EQ(Copy(source, target), VORX_BURN_OK) << Errors() << log_;
  EXPECT_EQ(target.Refused(), "");
  const Returned<VORX_DISC_INFO> copied(VorxGetCDInfo(Open(target), 0));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->track_count, 1u);
  ExpectTheFiles(target);
}

TEST_F(UdfCopyTest, TheExampleCopiesTheFilesWhenAsked) {
  SimulatedDrive source("dvd+r");
  SimulatedDrive target("dvd+r");
  WriteUdfDisc(source);
  MustRun(SimulatedDrive::Environment() + " " + Program("copy_disc") + " --logical E: F: 2>&1");
  EXPECT_EQ(target.Refused(), "");
  ExpectTheFiles(target);
}

}  // namespace
}  // namespace vorx::test
