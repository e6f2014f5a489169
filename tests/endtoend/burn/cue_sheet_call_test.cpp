// VorxBurn of cue sheets to the simulated CD-R, judged by cd-info and bchunk.
#include "formats/cd/sector_codec.h"
#include "formats/mmc/cdb.h"
#include "platform/optical_drives.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/raw_sectors.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

// Writes cue sheets and their track files into a temporary folder, burns them with VorxBurn to a
// simulated CD-R and reads the result back from the drive's own cue and bin files. cd-info checks
// the layout and bchunk splits out the tracks for comparison with the source. Two tests burn the
// sheet a second time through a .vrn image and expect identical files. CD+G graphics are checked
// apart from the 2352-byte blocks, with READ CD and in the .rw file beside the disc. Whatever is
// needed of a disc is read before another takes its place.
constexpr size_t kBlock = 2352;

// CD-ROM XA sectors of random data at `first` and on: 2352 bytes each, or the 2336 from the
// sub-header on.
std::string XaSectors(int32_t first, size_t blocks, bool form2, size_t size, uint32_t seed) {
  // In the submode byte of CD-ROM XA, 0x20 marks form 2, 0x08 data, 0x40 real time and 0x02 video.
  constexpr uint8_t kForm1Submode = 0x08, kForm2Submode = 0x20 | 0x40 | 0x02;
  const std::string data = RandomBytes(blocks * kBlock, seed);
  std::string sectors;
  for (size_t i = 0; i < blocks; ++i) {
    std::string raw = data.substr(i * kBlock, kBlock);
    const char submode = static_cast<char>(form2 ? kForm2Submode : kForm1Submode);
    // The four bytes of the sub-header, file 1, channel 0, submode and coding 0, stand twice in a
    // sector, at 16 and again at 20.
    for (const size_t at : {16, 20}) raw.replace(at, 4, std::string{1, 0, submode, 0});
    // The sector is completed in place for the block it will have on the disc, so `first` has to
    // be the track's real start there.
    cd::CompleteXaSector(cd::RawSector(reinterpret_cast<uint8_t*>(raw.data()), kBlock),
                         first + static_cast<int32_t>(i));
    // The tail is kept: with a size of 2336 the 16 bytes of sync and header fall away.
    sectors += raw.substr(kBlock - size);
  }
  return sectors;
}

class CueSheetCall : public BurnTest {
 protected:
  int32_t BurnSheet(std::u16string_view sheet) {
    const VORX_DEVICE_HANDLE device = OpenDrive(drive_.letter());
    // The record needs a terminated string, which a view does not promise, and the copy lives
    // until the burn returns.
    const std::u16string name(sheet);
    const VORX_WRITE_IMAGE record = {.wide_file_name = name.c_str(), .media = VORX_MEDIA_CD};
    const int32_t result = BurnRecord(device, VORX_FORMAT_IMAGE, &record);
    VorxCloseDevice(device);
    return result;
  }

  // The tracks that bchunk splits: user data of data tracks, samples of audio tracks.
  std::vector<std::string> Split(const std::string& bin, const std::string& cue) const {
    // The folder is made anew on each call, so no track of an earlier split can be taken for one
    // of this.
    MustRun("cd " + Quote(folder_.Host()) + " && rm -rf split && mkdir split && bchunk " +
            Quote(bin) + " " + Quote(cue) + " split/t >/dev/null");
    std::vector<std::string> tracks;
    // Tracks are looked for by number and extension and missing ones are skipped, so the size of
    // the result is the number of tracks found, in disc order, up to four.
    for (const std::string number : {"01", "02", "03", "04"}) {
      for (const char* extension : {".iso", ".cdr"}) {
        const std::string name = "split/t" + number + extension;
        if (Shell("test -e " + Quote(folder_.Host(name))).ok())
          tracks.push_back(folder_.Read(name));
      }
    }
    return tracks;
  }

  // A data track and two audio tracks of one file: a pause made before the second, one from the
  // file before the third, an ISRC and CD-TEXT.
  std::u16string MakeMixedSheet() const {
    // Ten seconds make 750 blocks of 2352 bytes. The two channels differ in pitch, so swapped
    // channels would show.
    MustRun("sox -n -r 44100 -c 2 -b 16 -t raw " + Quote(folder_.Host("a.raw")) +
            " synth 10 sine 440 sine 445");
    folder_.Write("disc.bin", RawMode1(300) + folder_.Read("a.raw"));
    // Index times count within the file, where the 300 data blocks fill the first 4 seconds.
    // PREGAP adds 150 blocks that the file does not have, while the second between INDEX 00 and 01
    // of track 3 comes out of the file.
    return folder_.Write("disc.cue",
                         "TITLE \"Album\"\nPERFORMER \"Band\"\n"
                         "FILE \"disc.bin\" BINARY\n"
                         "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                         "  TRACK 02 AUDIO\n    TITLE \"Two\"\n"
                         "    ISRC USXYZ2600001\n    PREGAP 00:02:00\n"
                         "    INDEX 01 00:04:00\n"
                         "  TRACK 03 AUDIO\n    TITLE \"Three\"\n"
                         "    INDEX 00 00:09:00\n    INDEX 01 00:10:00\n");
  }

  static std::string ReadHostFile(const std::string& path) {
    // Base64 carries binary content through the output of a shell command. The result is only
    // compared, never decoded.
    return MustRun("base64 -w0 " + Quote(path));
  }

  SimulatedDrive drive_{"cd-r"};
};

TEST_F(CueSheetCall, ADataTrackAndTwoAudioTracksBurnAsTheSheetLaysThemOut) {
  const std::u16string sheet = MakeMixedSheet();
  // The caller is told the layout before the burn.
  VORX_DISC_INFO* info = VorxGetDiscImageInfo(sheet.c_str());
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->track_count, 3u);
  // Track 2 starts at 300 + 150 blocks of pause = 450. Track 3 starts at 00:10:00 in the file,
  // block 750, and the same pause moves it to 900.
  const std::pair<uint32_t, int32_t> kTracks[] = {
      {0, VORX_TRACK_DATA}, {450, VORX_TRACK_AUDIO}, {900, VORX_TRACK_AUDIO}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(info->tracks[i].start_block, kTracks[i].first) << i;
    EXPECT_EQ(static_cast<int32_t>(info->tracks[i].type), kTracks[i].second) << i;
  }
  VorxFreeMem(info);

  ASSERT_EQ(BurnSheet(sheet), VORX_BURN_OK) << log_;
  EXPECT_EQ(drive_.Refused(), "");
  const std::string report =
      MustRun("cd-info --no-device-info --cue-file " + Quote(drive_.HostCueFile()));
  // The times of cd-info begin at 00:02:00 for block 0, so block 450, 6 seconds on, is shown as
  // 00:08:00. The leadout is at 1050 blocks of the file + 150 of the pause = 1200.
  for (const char* row : {"  1: 00:02:00  000000 data", "  2: 00:08:00  000450 audio",
                          "  3: 00:14:00  000900 audio", "170: 00:18:00  001200 leadout",
                          "\tTITLE: Album\n\tPERFORMER: Band", "Track  2:\n\tTITLE: Two"}) {
    EXPECT_NE(report.find(row), std::string::npos) << row << report;
  }
  EXPECT_NE(MustRun("cat " + Quote(drive_.HostCueFile())).find("ISRC USXYZ2600001"),
            std::string::npos);
  const std::vector<std::string> source = Split(folder_.Host("disc.bin"), folder_.Host("disc.cue"));
  const std::vector<std::string> disc = Split(drive_.HostBinFile(), drive_.HostCueFile());
  ASSERT_EQ(source.size(), 3u);
  ASSERT_EQ(disc.size(), 3u);
  // EXPECT_TRUE on the comparison keeps megabytes of samples out of the output when a track
  // differs.
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(disc[i] == source[i]) << "track " << i + 1;
}

// Burned into an image of the engine's own format, and that image burned, the sheet gives the
// same disc as when it is burned itself.
TEST_F(CueSheetCall, ThroughAnImageOfTheEnginesFormatTheDiscIsTheSame) {
  const std::u16string sheet = MakeMixedSheet();
  ASSERT_EQ(BurnSheet(sheet), VORX_BURN_OK) << log_;
  // Both files are read now because the next disc replaces them.
  const std::string cue = ReadHostFile(drive_.HostCueFile());
  const std::string bin = ReadHostFile(drive_.HostBinFile());

  const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
  const std::u16string image = folder_.Path("disc.vrn");
  ASSERT_EQ(VorxInitImageRecorder(recorder, image.c_str(), 0, VORX_MEDIA_CD), 0);
  const VORX_WRITE_IMAGE to_image = {.wide_file_name = sheet.c_str(), .media = VORX_MEDIA_CD};
  ASSERT_EQ(BurnRecord(recorder, VORX_FORMAT_IMAGE, &to_image), VORX_BURN_OK) << log_;
  // The recorder is given no file any more before disc.vrn is read as the source of the next burn.
  VorxInitImageRecorder(recorder, nullptr, 0, VORX_MEDIA_CD);

  drive_.Insert("cd-r");
  ASSERT_EQ(BurnSheet(image), VORX_BURN_OK) << log_;
  EXPECT_EQ(drive_.Refused(), "");
  EXPECT_EQ(ReadHostFile(drive_.HostCueFile()), cue);
  EXPECT_TRUE(ReadHostFile(drive_.HostBinFile()) == bin);
}

// Mode 2 and CD-i tracks of 2352 and 2336 bytes, of both forms, each in a file of its own.
TEST_F(CueSheetCall, Mode2AndCdiTracksBurnSectorForSector) {
  // Each track has 300 blocks and each but the first a pause of 150, so the starts lie 450 apart.
  // They must agree with the sheet built below, since the sectors are completed for these
  // addresses.
  const struct {
    const char* word;
    int32_t start;
    bool form2;
    size_t size;
  } tracks[] = {{"MODE2/2352", 0, false, kBlock},
                {"MODE2/2336", 450, true, 2336},
                {"CDI/2352", 900, true, kBlock},
                {"CDI/2336", 1350, false, 2336}};
  std::string sheet;
  std::vector<std::string> sources;
  for (const auto& t : tracks) {
    const size_t n = sources.size() + 1;
    const std::string file = "t" + std::to_string(n) + ".bin";
    // The track number serves as the seed, which gives each track data of its own, so swapped
    // tracks are noticed.
    sources.push_back(XaSectors(t.start, 300, t.form2, t.size, static_cast<uint32_t>(n)));
    folder_.Write(file, sources.back());
    // Each track has its own file, so INDEX 01 is zero throughout. The pauses come from PREGAP
    // alone, and the first track gets none.
    sheet += "FILE \"" + file + "\" BINARY\n  TRACK 0" + std::to_string(n) + " " + t.word + "\n" +
             (n > 1 ? "    PREGAP 00:02:00\n" : "") + "    INDEX 01 00:00:00\n";
  }
  ASSERT_EQ(BurnSheet(folder_.Write("xa.cue", sheet)), VORX_BURN_OK) << log_;
  EXPECT_EQ(drive_.Refused(), "");

  const std::string report =
      MustRun("cd-info --no-device-info --cue-file " + Quote(drive_.HostCueFile()));
  for (const char* row :
       {"  1: 00:02:00  000000 XA", "  2: 00:08:00  000450 XA", "  3: 00:14:00  000900 XA",
        "  4: 00:20:00  001350 XA", "170: 00:24:00  001650 leadout"}) {
    EXPECT_NE(report.find(row), std::string::npos) << row << report;
  }
  MustRun("cd " + Quote(folder_.Host()) + " && bchunk -r " + Quote(drive_.HostBinFile()) + " " +
          Quote(drive_.HostCueFile()) + " disc >/dev/null");
  for (size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(tracks[i].word);
    const std::string disc = folder_.Read("disc0" + std::to_string(i + 1) + ".iso");
    // Exactly 300 blocks: the pauses must not end up in the split tracks.
    ASSERT_EQ(disc.size(), 300 * kBlock);
    // The disc holds full sectors even where the source had 2336 bytes, so only the last `size`
    // bytes of each are compared. For those tracks the 16 bytes in front were not in the file.
    std::string held;
    for (size_t b = 0; b < 300; ++b)
      held += disc.substr(b * kBlock + kBlock - tracks[i].size, tracks[i].size);
    EXPECT_TRUE(held == sources[i]);
  }

  // Through an image of the engine's own format the disc is the same.
  const std::string cue = ReadHostFile(drive_.HostCueFile());
  const std::string bin = ReadHostFile(drive_.HostBinFile());
  const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
  const std::u16string image = folder_.Path("xa.vrn");
  ASSERT_EQ(VorxInitImageRecorder(recorder, image.c_str(), 0, VORX_MEDIA_CD), 0);
  const std::u16string sheet_path = folder_.Path("xa.cue");
  const VORX_WRITE_IMAGE to_image = {.wide_file_name = sheet_path.c_str(), .media = VORX_MEDIA_CD};
  ASSERT_EQ(BurnRecord(recorder, VORX_FORMAT_IMAGE, &to_image), VORX_BURN_OK) << log_;
  VorxInitImageRecorder(recorder, nullptr, 0, VORX_MEDIA_CD);
  drive_.Insert("cd-r");
  ASSERT_EQ(BurnSheet(image), VORX_BURN_OK) << log_;
  EXPECT_EQ(ReadHostFile(drive_.HostCueFile()), cue);
  EXPECT_TRUE(ReadHostFile(drive_.HostBinFile()) == bin);
}

// A CD+G track: samples, and behind each block the graphics in the R to W channels of a .cdg file,
// written into the sheet's file in 12 bytes a channel, P first.
struct CdgTrack {
  // Ten seconds of 75 blocks, so half of the track ends on a whole second, 00:05:00.
  static constexpr size_t kBlocks = 750;
  static constexpr size_t kSubChannels = 96;
  std::string samples = RandomBytes(kBlocks * kBlock, 3);
  std::string graphics = Symbols();

  static std::string Symbols() {
    std::string symbols = RandomBytes(kBlocks * kSubChannels, 5);
    // One symbol is one byte with a bit for each channel, P at the top. The mask clears P and Q
    // and leaves the six bits of R to W.
    for (char& symbol : symbols) symbol &= 0x3F;
    return symbols;
  }
  std::string File() const {
    std::string file;
    for (size_t b = 0; b < kBlocks; ++b) {
      // Turns 96 symbols into eight runs of 12 bytes, one run a channel. Symbol 9 with the value
      // 0x20 has only the bit of channel 2, R, and sets 0x40 in byte 2 * 12 + 9 / 8 = 25. The
      // first 24 bytes, P and Q, stay zero.
      std::string packed(kSubChannels, '\0');
      for (size_t bit = 0; bit < kSubChannels; ++bit) {
        const auto symbol = static_cast<uint8_t>(graphics[b * kSubChannels + bit]);
        for (size_t channel = 2; channel < 8; ++channel) {
          if (symbol & 0x80 >> channel) packed[channel * 12 + bit / 8] |= char(0x80 >> bit % 8);
        }
      }
      // Each block takes 2352 + 96 = 2448 bytes in the file.
      file += samples.substr(b * kBlock, kBlock) + packed;
    }
    return file;
  }
};

// The R to W channels of the disc's blocks as READ CD gives them, 96 bytes a block.
std::string ReadRwChannels(uint32_t first, uint32_t count) {
  const std::unique_ptr<platform::ScsiTransport> drive = platform::OpenOpticalDrive(0);
  // Room for one block and its channels. The answer is reused for each block, so its tail is
  // copied out before the next command.
  std::vector<uint8_t> answer(kBlock + 96);
  const std::vector<uint8_t> test_unit_ready(6);
  drive->Execute({test_unit_ready, {}, {}});  // takes the news of a changed disc
  std::string channels;
  for (uint32_t block = first; block < first + count; ++block) {
    const mmc::Cdb cdb = mmc::ReadCdCommand{.block = block,
                                            .count = 1,
                                            .fields = mmc::ReadCdCommand::kUserData,
                                            .sub_channel = mmc::ReadCdCommand::kRw}
                             .Write();
    const platform::ScsiResult result = drive->Execute({cdb.bytes(), answer, {}});
    // A failed or short read gives an empty string, which cannot equal the graphics that the tests
    // expect.
    if (!result.ok() || result.transferred != answer.size()) return {};
    channels.append(answer.begin() + kBlock, answer.end());
  }
  return channels;
}

// Two CD+G tracks of one file, with a pause that the driver makes between them.
TEST_F(CueSheetCall, CdgTracksKeepTheirGraphicsInTheRToWChannels) {
  // Half the track is 375 blocks, the 5 seconds at which the sheet starts track 2. The pause is
  // the 2 seconds of its PREGAP.
  constexpr size_t kHalf = CdgTrack::kBlocks / 2, kPause = 150;
  const CdgTrack track;
  folder_.Write("karaoke.bin", track.File());
  const std::u16string sheet =
      folder_.Write("karaoke.cue",
                    "FILE \"karaoke.bin\" BINARY\n  TRACK 01 CDG\n    INDEX 01 00:00:00\n"
                    "  TRACK 02 CDG\n    PREGAP 00:02:00\n    INDEX 01 00:05:00\n");
  ASSERT_EQ(BurnSheet(sheet), VORX_BURN_OK) << log_;
  EXPECT_EQ(drive_.Refused(), "");

  // The made pause has no graphics, so 150 blocks of zeros stand between the halves and 900 blocks
  // are expected in all.
  const std::string graphics = track.graphics.substr(0, kHalf * 96) +
                               std::string(kPause * 96, '\0') + track.graphics.substr(kHalf * 96);
  drive_.CloseTray();  // the burn ejects the disc
  EXPECT_TRUE(ReadRwChannels(0, CdgTrack::kBlocks + kPause) == graphics);
  EXPECT_TRUE(MustRun("cat " + Quote(drive_.HostFile() + ".rw")) == graphics);
  const std::string report =
      MustRun("cd-info --no-device-info --cue-file " + Quote(drive_.HostCueFile()));
  // Track 2 starts at 375 + 150 = 525, 7 seconds in, which cd-info shows as 00:09:00.
  for (const char* row : {"  1: 00:02:00  000000 audio", "  2: 00:09:00  000525 audio",
                          "170: 00:14:00  000900 leadout"}) {
    EXPECT_NE(report.find(row), std::string::npos) << row << report;
  }
  const std::vector<std::string> disc = Split(drive_.HostBinFile(), drive_.HostCueFile());
  ASSERT_EQ(disc.size(), 2u);
  // The first split track may go on into the pause, so only its beginning is compared. The second
  // has to match to its last byte.
  EXPECT_TRUE(disc[0].starts_with(track.samples.substr(0, kHalf * kBlock)));
  EXPECT_TRUE(disc[1] == track.samples.substr(kHalf * kBlock));

  // The graphics go with the disc, and a blank disc in its place has none.
  const RemovedDisc removed = drive_.TakeOut();
  drive_.Insert("cd-r");
  // An ordinary sheet is burned here, so graphics left over from the disc before would be found in
  // its audio track at block 450.
  ASSERT_EQ(BurnSheet(MakeMixedSheet()), VORX_BURN_OK) << log_;
  drive_.CloseTray();
  EXPECT_TRUE(ReadRwChannels(450, 2) == std::string(2 * 96, '\0'));
  // The first disc must bring back its own graphics, pause included, although another was burned
  // in the same drive meanwhile.
  drive_.Insert(removed);
  EXPECT_TRUE(ReadRwChannels(0, CdgTrack::kBlocks + kPause) == graphics);
}

// A disc put aside by the drive's spindle keeps its graphics; the blank in its place has none.
TEST_F(CueSheetCall, AStackedCdgDiscKeepsItsGraphics) {
  // With another blank waiting, the drive sets the burned disc aside and loads the next. The
  // graphics are therefore looked for at stacked disc 1, and the disc now in the drive must have
  // no .rw file.
  drive_.StackBlanks({"cd-r"});
  const CdgTrack track;
  folder_.Write("karaoke.bin", track.File());
  const std::u16string sheet = folder_.Write(
      "karaoke.cue", "FILE \"karaoke.bin\" BINARY\n  TRACK 01 CDG\n    INDEX 01 00:00:00\n");
  ASSERT_EQ(BurnSheet(sheet), VORX_BURN_OK) << log_;
  EXPECT_TRUE(MustRun("cat " + Quote(drive_.StackedDiscHostFile(1) + ".rw")) == track.graphics);
  EXPECT_TRUE(Shell("test ! -e " + Quote(drive_.HostFile() + ".rw")).ok());
}

// Written any other way than raw, the graphics would be lost.
TEST_F(CueSheetCall, ACdgTrackIsRefusedByARecorderThatWritesNoCdRaw) {
  // The trait has to be set before the burn, which then finds no way of writing that would keep
  // the graphics.
  drive_.SetTraits({.track_at_once_only = true});
  folder_.Write("karaoke.bin", CdgTrack().File());
  const std::u16string sheet = folder_.Write(
      "karaoke.cue", "FILE \"karaoke.bin\" BINARY\n  TRACK 01 CDG\n    INDEX 01 00:00:00\n");
  EXPECT_EQ(BurnSheet(sheet), VORX_BURN_FAILED) << log_;
  EXPECT_TRUE(Logged("cannot write the CD+G track")) << log_;
  // The refusal has to come before anything is written, so the disc can still be used.
  EXPECT_TRUE(drive_.State().disc.is_blank());
}

TEST_F(CueSheetCall, ASheetWhoseFileIsMissingFailsTheBurn) {
  // The sheet itself exists and is well formed, with names unquoted and lines not indented; only
  // none.bin was never written. The failure therefore comes from the track's file.
  const std::u16string sheet =
      folder_.Write("none.cue", "FILE none.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  EXPECT_EQ(BurnSheet(sheet), VORX_BURN_FAILED) << log_;
  EXPECT_TRUE(Logged("cannot be read")) << log_;
}

}  // namespace
}  // namespace vorx::test
