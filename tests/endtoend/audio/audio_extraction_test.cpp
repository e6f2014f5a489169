// Audio CDs written through the simulated drive and read back through the interface: their texts,
// their samples by VorxDAE into every kind of target, and read_disc's listing and extraction.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "contracts/drive/drive_driver.h"
#include "core/cd_text/cd_text_info.h"
#include "platform/code_page.h"
#include "platform/module.h"
#include "tests/support/library_fixture.h"
#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/text_assertions.h"

namespace vorx::test {
namespace {

// Bytes in one block by kind of track: 2352 are 588 stereo frames of 16-bit samples, 2048 are the
// user data of a Mode 1 sector.
constexpr uint32_t kAudioBlock = 2352;
constexpr uint32_t kDataBlock = 2048;

// What one track is written from and later compared with. `content` must fill its last block,
// since WriteDisc divides its size by the block size and a remainder would not be written.
struct Track {
  std::string title;
  std::string performer;
  std::string content;  // whole blocks of the track's mode
  bool audio = true;
};

// Music-like samples, so that a drive's byte order can be told from them: a tone of its own in
// each channel of each track, changing slowly.
std::string Tone(int seed, uint32_t blocks) {
  constexpr double kRate = 44100;
  // One block gives 2352 / 4 = 588 frames of two 16-bit samples, so 340 blocks make 199,920
  // frames.
  std::string samples(size_t{blocks} * kAudioBlock, '\0');
  for (size_t frame = 0; frame < samples.size() / 4; ++frame) {
    for (int channel = 0; channel < 2; ++channel) {
      // Seed 1 gives 440 Hz on the left and 550 Hz on the right, seed 2 gives 660 and 770, so
      // exchanged channels or tracks would show up in the comparison.
      const double hertz = 220.0 * (seed + 1) + 110.0 * channel;
      const auto value = static_cast<int16_t>(
          9000 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(frame) / kRate));
      // Low byte first, left channel before right, whatever the host's byte order. This is also
      // the order in a WAV file, so the bytes can be compared with extracted ones directly.
      samples[frame * 4 + channel * 2] = static_cast<char>(value & 0xFF);
      samples[frame * 4 + channel * 2 + 1] = static_cast<char>((value >> 8) & 0xFF);
    }
  }
  return samples;
}

// A mixed-mode CD: a data track with an ISO 9660 volume of `files`, then two audio tracks, with
// CD-TEXT, ISRCs and a catalogue number, written at once by the MMC driver.
class AudioDiscTest : public LibraryTest {
 protected:
  // Builds the disc, writes it through the driver and leaves it open in `device_`. Its ASSERTs
  // return from this method alone, so a test has to check HasFatalFailure() before it goes on.
  void WriteDisc(const DriveTraits& traits = {}, bool with_data = true) {
    WriteTree(temp_, "files", {{"README", "the data track\n"}, {"folder/notes", "more\n"}});
    // The Joliet and Rock Ridge trees keep names such as "folder/notes" as they are, where plain
    // ISO 9660 names would be in capitals.
    MustRun("rm -f " + Quote(temp_.Host("data.iso")) + " && xorriso -as mkisofs -quiet -J -R -o " +
            Quote(temp_.Host("data.iso")) + " " + Quote(temp_.Host("files")));
    std::string data = temp_.Read("data.iso");
    // Rounds up to whole data blocks, filling with zeros: 2049 bytes would become 4096, while 4096
    // stay as they are.
    data.resize((data.size() + kDataBlock - 1) / kDataBlock * kDataBlock);
    tracks_ = {{"Files", "", data, false},
               {"Café au lait", "Die Ärzte", Tone(1, 340)},
               {"Second", "Someone", Tone(2, 301)}};
    // The audio tracks move down by one: `tracks_[0]` is then the tone of seed 1, and the disc's
    // first track is audio.
    if (!with_data) tracks_.erase(tracks_.begin());

    CDTextInfo texts;
    texts.SetAlbumTexts(u"Album Ünë", u"Various");
    SessionPlan plan = {.cd_writing = CdWriting::CueSheet, .mcn = "0123456789012"};
    for (const Track& track : tracks_) {
      // The data track gets its texts too, so that entry i of the CD-TEXT belongs to track i of
      // the plan.
      texts.AddTrack(ToUtf16(track.title), ToUtf16(track.performer));
      const uint32_t block = track.audio ? kAudioBlock : kDataBlock;
      // The ISRC takes the number of tracks already in the plan as its twelfth character: behind
      // the data track the audio tracks get DEXY01234561 and DEXY01234562. The pause of 150 blocks
      // is two seconds at 75 blocks a second.
      plan.tracks.push_back(
          {.mode = track.audio ? TRM_AUDIO_NOPRE : TRM_DATA_MODE1,
           .pause_blocks = 150,
           .blocks = static_cast<uint32_t>(track.content.size() / block),
           .isrc = track.audio ? "DEXY0123456" + std::to_string(plan.tracks.size()) : ""});
    }
    const auto packs = texts.GetPackBuffer();
    plan.cd_text.assign(packs.begin(), packs.end());

    drive_.SetTraits(traits);
    platform::Module module = platform::Module::Load(u"kelmmc.dll");
    // `driver` is declared after `module`, so it is destroyed first, while the module object that
    // its code came from still exists.
    const std::unique_ptr<CDRDriver> driver(module.Find<ConnectDriveFunction>(kConnectDriveName)(
        {drive_.host(), drive_.target()}, kDriverVersion));
    // The driver's calls follow the plan: the session is begun, then each track is begun, written
    // and ended in plan order, and the session is ended last.
    ASSERT_EQ(driver->BeginSession(plan), DriveError::Ok);
    for (size_t i = 0; i < tracks_.size(); ++i) {
      int32_t start = 0;
      // `start` is handed over as 0, and what it holds after this call is the address that
      // WriteSectors gets.
      ASSERT_EQ(driver->BeginTrack(i, start), DriveError::Ok);
      const Track& track = tracks_[i];
      const uint32_t block = track.audio ? kAudioBlock : kDataBlock;
      ASSERT_EQ(driver->WriteSectors(track.content.data(), start,
                                     static_cast<uint32_t>(track.content.size() / block)),
                DriveError::Ok);
      ASSERT_EQ(driver->EndTrack(), DriveError::Ok);
    }
    ASSERT_EQ(driver->EndSession(), DriveError::Ok);
    // Even when the driver reports success throughout, a command that the drive refused fails the
    // test here.
    ASSERT_EQ(drive_.Refused(), "");
    device_ = OpenDrive(drive_.letter());
    ASSERT_NE(device_, nullptr);
  }

  void TearDown() override {
    // Tests that run read_disc have closed the handle already and left null here, so it is not
    // closed twice.
    if (device_ != nullptr) VorxCloseDevice(device_);
    LibraryTest::TearDown();
  }

  static std::u16string ToUtf16(const std::string& text) { return FromUtf8(text); }

  // Takes an index from 0, so index 1 is the disc's track 2. Without disc information the test is
  // marked as failed and a zeroed record comes back, which callers can still read.
  VORX_TRACK_INFO TrackInfo(size_t index) {
    const Returned<VORX_DISC_INFO> disc(VorxGetCDInfo(device_, 0));
    EXPECT_NE(disc, nullptr);
    return disc ? disc->tracks[index] : VORX_TRACK_INFO{};
  }

  // The samples of a WAV file, as a reader of its own gives them.
  std::string Samples(const std::string& wav) {
    const std::string file = Quote(temp_.Host(wav));
    MustRun("sox " + file + " -t raw " + Quote(temp_.Host(wav + ".raw")));
    // Raw samples carry no format, so rate, channels and bits are checked apart: the same bytes
    // under a wrong header would otherwise pass.
    EXPECT_EQ(MustRun("soxi -r " + file + " && soxi -c " + file + " && soxi -b " + file),
              "44100\n2\n16\n");
    return temp_.Read(wav + ".raw");
  }

  std::string EnginePath(std::string_view name) const { return ToUtf8(temp_.Path(name)); }

  // Extracts the whole track at `index` into `name` in the temporary folder and returns VorxDAE's
  // result, leaving the check to the caller.
  int32_t ExtractToWav(size_t index, const std::string& name) {
    const VORX_TRACK_INFO track = TrackInfo(index);
    const std::string path = EnginePath(name);
    VORX_DATA_EXCHANGE target = {.kind = VORX_EXCHANGE_WAV_FILE};
    // Only a pointer is stored, so `path` has to be a named string that lives until VorxDAE
    // returns.
    target.data.long_file_name.name = path.c_str();
    return VorxDAE(device_, static_cast<int32_t>(track.start_block),
                   static_cast<int32_t>(track.block_count), &target, 0, nullptr);
  }

  SimulatedDrive drive_{"cd-r"};
  const TempFolder temp_;
  std::vector<Track> tracks_;
  VORX_DEVICE_HANDLE device_ = nullptr;
};

// The parameter says whether the simulated drive swaps the bytes of audio samples.
class AudioRoundTripTest : public AudioDiscTest, public testing::WithParamInterface<bool> {};

// The texts in both records, and the samples as written whatever order the drive reads them in.
TEST_P(AudioRoundTripTest, GivesBackTheSamplesAndTextsThatWereWritten) {
  WriteDisc({.swaps_audio_bytes = GetParam()});
  if (HasFatalFailure()) return;

  const Returned<VORX_CD_TEXT_INFO> texts(VorxGetCDTextInfo(device_, 0));
  ASSERT_NE(texts, nullptr) << Errors();
  // A header of 272 bytes and 264 for each of the three tracks, 1064 in all.
  EXPECT_EQ(texts->size, 272u + 3 * 264u);
  EXPECT_EQ(ToUtf8(texts->title), "Album Ünë");
  EXPECT_EQ(ToUtf8(texts->performer), "Various");
  ASSERT_EQ(texts->track_count, 3u);
  const Returned<VORX_DISC_INFO> disc(VorxGetCDInfo(device_, VORX_READ_CD_TEXT));
  ASSERT_NE(disc, nullptr);
  // In the system's code page.
  EXPECT_EQ(disc->title, ConvertToNarrow(u"Album Ünë"));
  for (size_t i = 0; i < tracks_.size(); ++i) {
    EXPECT_EQ(texts->tracks[i].size, 264u);
    EXPECT_EQ(ToUtf8(texts->tracks[i].title), tracks_[i].title);
    EXPECT_EQ(ToUtf8(texts->tracks[i].performer), tracks_[i].performer);
    EXPECT_EQ(disc->tracks[i].title, ConvertToNarrow(FromUtf8(tracks_[i].title)));
    EXPECT_EQ(disc->tracks[i].type, tracks_[i].audio ? VORX_TRACK_AUDIO : VORX_TRACK_DATA);
  }

  // Starts at 1, because track 0 holds data and has no samples to extract.
  for (size_t i = 1; i < tracks_.size(); ++i) {
    const std::string name = "track" + std::to_string(i) + ".wav";
    ASSERT_EQ(ExtractToWav(i, name), VORX_DAE_OK) << Errors();
    // Compared inside EXPECT_TRUE, so a mismatch prints the file's name and not some 800 KB of
    // samples.
    EXPECT_TRUE(Samples(name) == tracks_[i].content) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Drives, AudioRoundTripTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Swapping" : "Plain"; });

// 28 blocks are read as 27 and 1; the target item of the WAV plug-in writes what a WAV file does.
TEST_F(AudioDiscTest, ExtractsIntoCallbacksAndTargetItemsWithProgress) {
  WriteDisc();
  if (HasFatalFailure()) return;
  const VORX_TRACK_INFO track = TrackInfo(1);
  // Gathers what the callbacks report. It is reached through the `self` pointer, as lambdas that
  // serve as C function pointers cannot capture.
  struct Sink {
    std::string bytes;
    int ended = 0;
    int failed = 0;
    std::vector<int32_t> percents;
  } sink;
  VORX_DATA_EXCHANGE target = {.kind = VORX_EXCHANGE_CALLBACKS};
  target.data.callbacks = {
      &sink,
      [](void* self, uint8_t* buffer, uint32_t size) -> uint32_t {
        static_cast<Sink*>(self)->bytes.append(reinterpret_cast<char*>(buffer), size);
        return size;
      },
      [](void* self) -> VORX_BOOL { return ++static_cast<Sink*>(self)->ended; },
      [](void* self) -> VORX_BOOL { return ++static_cast<Sink*>(self)->failed; }};
  // Returning 0 lets the extraction go on; the abort test returns 1 from the same callback.
  const VORX_DAE_PROGRESS progress = {[](void* self, int32_t percent) -> VORX_BOOL {
                                        static_cast<Sink*>(self)->percents.push_back(percent);
                                        return 0;
                                      },
                                      &sink};
  ASSERT_EQ(VorxDAE(device_, static_cast<int32_t>(track.start_block), 28, &target, 0, &progress),
            VORX_DAE_OK)
      << Errors();
  EXPECT_TRUE(sink.bytes == tracks_[1].content.substr(0, 28 * kAudioBlock));
  // One call after each chunk: 27 of 28 blocks are 96 percent, rounded down, and the last block
  // makes 100.
  EXPECT_EQ(sink.percents, (std::vector<int32_t>{96, 100}));
  EXPECT_EQ(sink.ended, 1);
  EXPECT_EQ(sink.failed, 0);

  // Stays -1 if no format matches, which the assertion below catches. `is_target` passes over
  // formats that cannot be written.
  int32_t wav_target = -1;
  VorxAudioFormatInfo format;
  for (int32_t i = 0; VorxAudioGetFormatInfo(i, &format); ++i) {
    if (format.is_target && std::string(format.extensions) == "wav") wav_target = i;
  }
  ASSERT_GE(wav_target, 0);
  VorxAudioItem* item = VorxAudioCreateTargetItem(wav_target);
  ASSERT_NE(item, nullptr);
  const std::u16string path = temp_.Path("item.wav");
  VORX_DATA_EXCHANGE to_item = {.kind = VORX_EXCHANGE_AUDIO_ITEM};
  to_item.data.audio_item = {item, const_cast<char16_t*>(path.c_str())};
  EXPECT_EQ(VorxDAE(device_, static_cast<int32_t>(track.start_block),
                    static_cast<int32_t>(track.block_count), &to_item, 0, nullptr),
            VORX_DAE_OK)
      << Errors();
  // Nothing is made of a range that cannot be read.
  const std::u16string unread = temp_.Path("unread.wav");
  // The item is used again with another file name, and the range is empty: 0 blocks.
  to_item.data.audio_item.format = const_cast<char16_t*>(unread.c_str());
  EXPECT_EQ(VorxDAE(device_, static_cast<int32_t>(track.start_block), 0, &to_item, 0, nullptr),
            VORX_DAE_FAILED);
  EXPECT_TRUE(VorxAudioCloseItem(item));
  // Read after the failed second call, so this also shows that the failure left the first file
  // whole.
  EXPECT_TRUE(Samples("item.wav") == tracks_[1].content);
  EXPECT_FALSE(Shell("test -e " + Quote(temp_.Host("unread.wav"))).ok());

  // Only the kind is set; without any further details the request has to fail.
  VORX_DATA_EXCHANGE encoded = {.kind = VORX_EXCHANGE_ENCODED_FILE};
  EXPECT_EQ(VorxDAE(device_, static_cast<int32_t>(track.start_block), 1, &encoded, 0, nullptr),
            VORX_DAE_FAILED);
  EXPECT_EQ(VorxDAE(device_, 0, 1, nullptr, 0, nullptr), VORX_DAE_FAILED);
  // The target is the valid one from above, which leaves the null device as the only reason to
  // fail.
  EXPECT_EQ(VorxDAE(nullptr, 0, 1, &target, 0, nullptr), VORX_DAE_FAILED);
}

// A bad sector, an abort and a target that cannot be completed each fail with an entry that says
// why, and the caller's failure callback hears of it.
TEST_F(AudioDiscTest, FailsAtABadSectorAnAbortAndAFullDisk) {
  WriteDisc();
  if (HasFatalFailure()) return;
  const VORX_TRACK_INFO track = TrackInfo(2);
  const auto first = static_cast<int32_t>(track.start_block);
  const auto count = static_cast<int32_t>(track.block_count);
  // Counts across both callback runs below: 1 after the bad sector, 2 after the abort.
  int failed = 0;
  VORX_DATA_EXCHANGE target = {.kind = VORX_EXCHANGE_CALLBACKS};
  target.data.callbacks = {&failed, [](void*, uint8_t*, uint32_t size) -> uint32_t { return size; },
                           [](void*) -> VORX_BOOL { return 1; },
                           [](void* self) -> VORX_BOOL { return ++*static_cast<int*>(self); }};

  // Block 40 of the track lies in the second chunk, blocks 27 to 53, so the first chunk is read
  // before the failure.
  drive_.FailReads(track.start_block + 40);
  VorxClearErrors();
  EXPECT_EQ(VorxDAE(device_, first, count, &target, 0, nullptr), VORX_DAE_FAILED);
  EXPECT_TRUE(Mentions(Errors(), {"Read Errors on Source Disc"})) << Errors();
  EXPECT_EQ(failed, 1);
  // Without this the abort run could fail because of the bad sector as well.
  drive_.ClearFaults();

  const VORX_DAE_PROGRESS abort = {[](void*, int32_t) -> VORX_BOOL { return 1; }, nullptr};
  VorxClearErrors();
  EXPECT_EQ(VorxDAE(device_, first, count, &target, 0, &abort), VORX_DAE_FAILED);
  EXPECT_TRUE(Mentions(Errors(), {"User abort"})) << Errors();
  EXPECT_EQ(failed, 2);

  // A WAV file still holds, complete, what was read before the bad sector or the abort: the
  // first chunk of 27 blocks.
  const std::string expected = tracks_[2].content.substr(0, 27 * kAudioBlock);
  for (const bool aborting : {false, true}) {
    SCOPED_TRACE(aborting ? "abort" : "bad sector");
    if (!aborting) drive_.FailReads(track.start_block + 40);
    const std::string path = EnginePath("cut.wav");
    VORX_DATA_EXCHANGE wav = {.kind = VORX_EXCHANGE_WAV_FILE};
    wav.data.long_file_name.name = path.c_str();
    EXPECT_EQ(VorxDAE(device_, first, count, &wav, 0, aborting ? &abort : nullptr),
              VORX_DAE_FAILED);
    drive_.ClearFaults();
    EXPECT_TRUE(Samples("cut.wav") == expected);
  }

#ifndef _WIN32
  VORX_DATA_EXCHANGE full = {.kind = VORX_EXCHANGE_WAV_FILE};
  // On Linux every write to this device fails as if the disk were full, so no real disk has to be
  // filled.
  full.data.long_file_name.name = "/dev/full";
  VorxClearErrors();
  EXPECT_EQ(VorxDAE(device_, first, count, &full, 0, nullptr), VORX_DAE_FAILED);
  EXPECT_TRUE(Mentions(Errors(), {"No space left on device"})) << Errors();
#endif
}

TEST_F(AudioDiscTest, ReadDiscListsAndExtractsTheTracksBesideTheFiles) {
  WriteDisc();
  if (HasFatalFailure()) return;
  // read_disc runs as a process of its own and opens the drive itself. The exchange leaves null
  // for TearDown.
  VorxCloseDevice(std::exchange(device_, nullptr));
  const auto read_disc = [&](const std::string& arguments) {
    return Shell(SimulatedDrive::Environment() + " " + Program("read_disc") + " " + arguments);
  };
  const ShellResult listed = read_disc(std::string(1, drive_.letter()) + ":");
  ASSERT_TRUE(listed.ok()) << listed.output;
  // The lengths are minutes, seconds and blocks of 1/75 second: 340 blocks are 4 × 75 + 40, so
  // 00:04.40, and 301 are 00:04.01.
  EXPECT_TRUE(Mentions(listed.output,
                       {"README", "folder/notes", "Track 02 00:04.40 Die Ärzte - Café au lait",
                        "Track 03 00:04.01 Someone - Second"}))
      << listed.output;

  const std::string out = ToUtf8(temp_.Path("out"));
  const ShellResult extracted = read_disc(std::string(1, drive_.letter()) + ": " + Quote(out));
  ASSERT_TRUE(extracted.ok()) << extracted.output;
  // Compares both ways, so a missing file and an extra one both count. The extracted tracks are
  // left out, as the source folder has none; the quotes keep the shell from expanding the pattern.
  MustRun("diff -r " + Quote(temp_.Host("files")) + " " + Quote(temp_.Host("out")) +
          " -x 'Track *.wav'");
  EXPECT_TRUE(Samples("out/Track 02.wav") == tracks_[1].content);
  EXPECT_TRUE(Samples("out/Track 03.wav") == tracks_[2].content);

  // Nothing is replaced.
  const ShellResult again = read_disc(std::string(1, drive_.letter()) + ": " + Quote(out));
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_TRUE(Mentions(again.output, {"Track 02.wav: it exists already"})) << again.output;
}

TEST_F(AudioDiscTest, ReadDiscReadsACdOfAudioAlone) {
  WriteDisc({}, /*with_data=*/false);
  if (HasFatalFailure()) return;
  VorxCloseDevice(std::exchange(device_, nullptr));
  const std::string out = ToUtf8(temp_.Path("out"));
  const ShellResult extracted = Shell(SimulatedDrive::Environment() + " " + Program("read_disc") +
                                      " " + drive_.letter() + ": " + Quote(out));
  ASSERT_TRUE(extracted.ok()) << extracted.output;
  // The whole listing is compared, so any other file in the folder would fail it. Numbering starts
  // at 01 as no data track comes first.
  EXPECT_EQ(MustRun("ls " + Quote(temp_.Host("out"))), "Track 01.wav\nTrack 02.wav\n");
  EXPECT_TRUE(Samples("out/Track 01.wav") == tracks_[0].content);
}

}  // namespace
}  // namespace vorx::test
