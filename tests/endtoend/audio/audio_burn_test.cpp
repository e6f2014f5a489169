// Audio CDs burned through VorxBurn to the simulated CD-R, judged by cd-info, bchunk, sox and
// mpg123 from the disc's cue sheet and BIN file.
#include <cstring>
#include <regex>

#include "formats/mmc/codes.h"
#include "foundation/files/split_file.h"
#include "imagecopy/image/image_reader.h"
#include "imagecopy/image/image_track_layout.h"
#include "platform/code_page.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

constexpr size_t kBlock = 2352;
constexpr uint32_t kBytesPerSecond = 176400;
constexpr uint32_t kAtOnce = VORX_BURN_WRITE | VORX_BURN_DISC_AT_ONCE | VORX_BURN_CD_TEXT;
constexpr uint32_t kCallerBlocks = 320;
constexpr uint8_t kCallerSample = 0x35;

// A caller's track of kCallerBlocks blocks of one byte value.
struct CallerTrack {
  static uint32_t Transfer(void*, uint8_t* buffer, uint32_t size) {
    std::memset(buffer, kCallerSample, size);
    return size;
  }
  static VORX_BOOL No(void*) { return 0; }
};

void SetFile(VORX_DATA_EXCHANGE& source, int32_t kind, const std::string& path) {
  source.kind = kind;
  source.data.long_file_name = {0, path.c_str()};
}

void SetCaller(VORX_AUDIO_TRACK& track) {
  track.source.kind = VORX_EXCHANGE_CALLBACKS;
  track.source.data.callbacks = {nullptr, &CallerTrack::Transfer, &CallerTrack::No,
                                 &CallerTrack::No};
  track.block_count = kCallerBlocks;
}

struct Distance {
  int worst = 0;
  size_t differing = 0;
};

// Between two runs of 16-bit samples of the same length.
Distance DistanceOf(const std::string& a, const std::string& b) {
  Distance distance;
  for (size_t i = 0; i + 1 < std::min(a.size(), b.size()); i += 2) {
    int16_t x = 0;
    int16_t y = 0;
    std::memcpy(&x, a.data() + i, 2);
    std::memcpy(&y, b.data() + i, 2);
    const int step = std::abs(x - y);
    distance.worst = std::max(distance.worst, step);
    distance.differing += step != 0;
  }
  return distance;
}

// Checks each 18-byte pack of a CD-TEXT file, raw or after a 4-byte size header, against its
// CRC (x^16 + x^12 + x^5 + 1, from 0, inverted, high byte first); answers "N packs, K bad" and
// the character code of the first block.
constexpr char kCheckPacks[] = R"(import sys
data = open(sys.argv[1], 'rb').read()
if len(data) % 18 in (4, 5): data = data[4:]
data = data[:len(data) // 18 * 18]
def crc(bytes):
    value = 0
    for byte in bytes:
        value ^= byte << 8
        for _ in range(8):
            value = ((value << 1) ^ 0x1021 if value & 0x8000 else value << 1) & 0xFFFF
    return value ^ 0xFFFF
packs = [data[i:i + 18] for i in range(0, len(data), 18)]
bad = sum(1 for p in packs if crc(p[:16]) != (p[16] << 8 | p[17]))
sizes = [p for p in packs if p[0] == 0x8F]
print(len(packs), 'packs,', bad, 'bad, code', hex(sizes[0][4]) if sizes else None)
)";

class AudioBurnTest : public BurnTest {
 protected:
  void TearDown() override {
    VorxSetOption(VORX_OPTION_CROSS_FADES, nullptr);
    BurnTest::TearDown();
  }

  std::string Path(const std::string& name) const { return ToUtf8(folder_.Path(name)); }
  std::string Host(const std::string& name) const { return folder_.Host(name); }

  void MakeSources() {
    MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(Host("a.wav")) + " synth 5 sine 440 sine 445");
    MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(Host("b.aiff")) +
            " synth 4.2 square 300 sine 1200 gain -3");
    MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(Host("c-source.wav")) +
            " synth 4.5 sine 600 sine 660 gain -6");
    MustRun("lame --quiet " + Quote(Host("c-source.wav")) + " " + Quote(Host("c.mp3")));
  }

  // The PCM of a source as sox or mpg123 decodes it, in whole blocks.
  std::string SourcePcm(const std::string& file) {
    const std::string raw = Quote(Host("source.raw"));
    if (file.ends_with(".mp3")) {
      MustRun("mpg123 -q --cpu generic -s " + Quote(Host(file)) + " > " + raw);
    } else {
      MustRun("sox " + Quote(Host(file)) + " -t raw " + raw);
    }
    std::string pcm = folder_.Read("source.raw");
    pcm.resize(pcm.size() / kBlock * kBlock);
    return pcm;
  }

  // bchunk begins each track at its last INDEX line: a copy of the cue sheet without index 2
  // and above. Answers each track's PCM as sox reads bchunk's WAV files; empty for data.
  std::vector<std::string> SplitDisc(const SimulatedDrive& drive) {
    const std::string cue = std::regex_replace(MustRun("cat " + Quote(drive.HostCueFile())),
                                               std::regex(" *INDEX 0[2-9][^\n]*\n"), "");
    folder_.Write("split.cue", cue);
    MustRun("cd " + Quote(Host("")) + " && bchunk -w " + Quote(drive.HostBinFile()) +
            " split.cue track");
    std::vector<std::string> tracks;
    for (int number = 1;; ++number) {
      const std::string stem =
          "track" + std::string(number < 10 ? "0" : "") + std::to_string(number);
      if (!Shell("test -e " + Quote(Host(stem + ".wav"))).ok()) {
        if (!Shell("test -e " + Quote(Host(stem + ".iso"))).ok()) return tracks;
        tracks.emplace_back();
        continue;
      }
      MustRun("sox " + Quote(Host(stem + ".wav")) + " -t raw " + Quote(Host("track.raw")));
      tracks.push_back(folder_.Read("track.raw"));
    }
  }

  std::string CheckPacks(const SimulatedDrive& drive) {
    folder_.Write("packs.py", kCheckPacks);
    return MustRun("python3 " + Quote(Host("packs.py")) + " " + Quote(drive.HostCdTextFile()));
  }

  // The samples of a WAV file, as sox reads them.
  std::string Samples(const std::string& wav) {
    MustRun("sox " + Quote(Host(wav)) + " -t raw " + Quote(Host("samples.raw")));
    return folder_.Read("samples.raw");
  }

  static std::string CdInfo(const SimulatedDrive& drive) {
    return MustRun("cd-info --no-device-info --cue-file " + Quote(drive.HostCueFile()));
  }

  static void ExpectRows(const std::string& report, std::initializer_list<std::string> rows) {
    for (const std::string& row : rows) {
      EXPECT_NE(report.find(row), std::string::npos) << row << "\n" << report;
    }
  }

  // A track holds its source, then silence up to the next track.
  static void ExpectSource(const std::string& track, const std::string& source) {
    ASSERT_GE(track.size(), source.size());
    EXPECT_GT(source.size(), 0u);
    EXPECT_TRUE(track.compare(0, source.size(), source) == 0);
    EXPECT_EQ(track.find_first_not_of('\0', source.size()), std::string::npos);
  }

  // The WAV, AIFF and MP3 files and a caller's track, after pauses of 2, 0, 5 and 2 seconds;
  // the first with an index mark after 2 seconds. Titles and performers in the system's code
  // page.
  RecordWith<VORX_WRITE_DISC, VORX_AUDIO_TRACK> FourTracks() {
    MakeSources();
    RecordWith<VORX_WRITE_DISC, VORX_AUDIO_TRACK> disc(4);
    disc.record().title = album_.c_str();
    disc.record().performer = "Band";
    disc.record().media = VORX_MEDIA_CD;
    const uint32_t pauses[] = {150, 0, 375, 150};
    for (uint32_t i = 0; i < 4; ++i) {
      VORX_AUDIO_TRACK& track = disc.track(i);
      track.pause_blocks = pauses[i];
      track.title = titles_[i].c_str();
      track.performer = i == 2 ? "Guest" : "Band";
    }
    SetFile(disc.track(0).source, VORX_EXCHANGE_WAV_FILE, paths_[0]);
    disc.track(0).index_count = 1;
    disc.track(0).index_bytes[0] = 2 * kBytesPerSecond;
    SetFile(disc.track(1).source, VORX_EXCHANGE_AUDIO_FILE, paths_[1]);
    SetFile(disc.track(2).source, VORX_EXCHANGE_ENCODED_FILE, paths_[2]);
    SetCaller(disc.track(3));
    return disc;
  }

  // The four tracks' samples on the disc.
  void ExpectFourTracks(const SimulatedDrive& drive) {
    const std::vector<std::string> tracks = SplitDisc(drive);
    ASSERT_EQ(tracks.size(), 4u);
    ExpectSource(tracks[0], SourcePcm("a.wav"));
    ExpectSource(tracks[1], SourcePcm("b.aiff"));
    // Within what Debian's mpg123 differs from the plug-in's own build of its synthesis.
    const std::string mp3 = SourcePcm("c.mp3");
    ASSERT_GE(tracks[2].size(), mp3.size());
    const Distance distance = DistanceOf(tracks[2].substr(0, mp3.size()), mp3);
    EXPECT_LE(distance.worst, 1);
    EXPECT_LE(distance.differing, mp3.size() / 2 / 500);
    EXPECT_EQ(tracks[3], std::string(kCallerBlocks * kBlock, static_cast<char>(kCallerSample)));
  }

  const std::string album_ = ConvertToNarrow(u"Album \u00C9t\u00E9");
  const std::string titles_[4] = {ConvertToNarrow(u"Caf\u00E9"), "Second", "Third", "Fourth"};
  const std::string paths_[3] = {Path("a.wav"), Path("b.aiff"), Path("c.mp3")};
};

TEST_F(AudioBurnTest, WritesFilesAndACallersTrackAtOnceWithPausesIndexesAndTexts) {
  SimulatedDrive drive("cd-r");
  auto disc = FourTracks();
  ASSERT_EQ(BurnRecord(OpenDrive('E'), VORX_FORMAT_ISO_AUDIO, &disc.record(), kAtOnce),
            VORX_BURN_OK)
      << log_ << Errors();
  EXPECT_EQ(drive.Refused(), "");
  const std::string report = CdInfo(drive);
  // 5 s; 4.2 s right after it; the MP3 after 5 s of silence.
  ExpectRows(
      report,
      {"CD-ROM Track List (1 - 4)", "  1: 00:02:00  000000 audio", "  2: 00:07:00  000375 audio",
       "  3: 00:16:15  001065 audio", "\tTITLE: Album \xC3\x89t\xC3\xA9\n\tPERFORMER: Band",
       "Track  1:\n\tTITLE: Caf\xC3\xA9\n\tPERFORMER: Band",
       "Track  3:\n\tTITLE: Third\n\tPERFORMER: Guest", "Track  4:\n\tTITLE: Fourth"});
  ExpectRows(MustRun("cat " + Quote(drive.HostCueFile())),
             {"INDEX 01 00:00:00\n    INDEX 02 00:02:00\n  TRACK 02", "TRACK 03 AUDIO\n",
              "INDEX 00 00:09:15\n    INDEX 01 00:14:15"});
  ExpectFourTracks(drive);
  EXPECT_NE(CheckPacks(drive).find(" 0 bad, code 0x0\n"), std::string::npos) << CheckPacks(drive);
}

// Japanese texts go in a block of the multi-byte code, with valid packs.
// The caller's texts are in its code page, which is UTF-8 on Linux; a Windows caller in a Western
// code page cannot hand over Japanese at all.
#ifndef _WIN32
TEST_F(AudioBurnTest, WritesJapaneseTexts) {
  SimulatedDrive drive("cd-r");
  auto disc = FourTracks();
  const std::string title = ConvertToNarrow(u"\u65E5\u672C\u306E\u6B4C");
  disc.record().title = title.c_str();
  ASSERT_EQ(BurnRecord(OpenDrive('E'), VORX_FORMAT_ISO_AUDIO, &disc.record(),
                       kAtOnce | VORX_BURN_JAPANESE_CD_TEXT),
            VORX_BURN_OK)
      << log_ << Errors();
  EXPECT_NE(CheckPacks(drive).find(" 0 bad, code 0x80\n"), std::string::npos) << CheckPacks(drive);
  const std::string packs = MustRun("cat " + Quote(drive.HostCdTextFile()));
  // The title in Shift JIS: 0x93FA is its first character.
  EXPECT_NE(packs.find("\x93\xFA"), std::string::npos);
  ExpectFourTracks(drive);
}
#endif

// A drive that writes only track at once, without index marks and other pauses than 2 seconds:
// the user is asked, refusing aborts the burn, and accepting writes the corrected layout.
TEST_F(AudioBurnTest, ARecorderThatCannotWriteTheLayoutAsksTheUser) {
  SimulatedDrive drive("cd-r");
  drive.SetTraits({.track_at_once_only = true});
  std::vector<intptr_t> asked;
  for (const int32_t answer : {VORX_ANSWER_NO, VORX_ANSWER_YES}) {
    on_dialog_ = [&](int32_t request, intptr_t data, intptr_t) -> int32_t {
      if (request != VORX_DIALOG_AUDIO_PROBLEMS) return VORX_ANSWER_DEFAULT;
      asked.push_back(data);
      return answer;
    };
    auto disc = FourTracks();
    const int32_t result =
        BurnRecord(OpenDrive('E'), VORX_FORMAT_ISO_AUDIO, &disc.record(), VORX_BURN_WRITE);
    EXPECT_EQ(result, answer == VORX_ANSWER_NO ? VORX_BURN_ABORTED : VORX_BURN_OK)
        << log_ << Errors();
  }
  EXPECT_EQ(asked,
            (std::vector<intptr_t>(2, VORX_AUDIO_PROBLEM_PAUSES | VORX_AUDIO_PROBLEM_INDEX_MARKS)));
  EXPECT_EQ(drive.Refused(), "");
  // Each pause is 2 seconds, and the first track has no index 2.
  ExpectRows(CdInfo(drive), {"CD-ROM Track List (1 - 4)", "  1: 00:02:00  000000 audio",
                             "  2: 00:09:00  000525 audio", "  3: 00:15:15  000990 audio"});
  EXPECT_EQ(MustRun("cat " + Quote(drive.HostCueFile())).find("INDEX 02"), std::string::npos);
  ExpectFourTracks(drive);
}

// The same drive asked to write at once: the disc is checked as it will be written, track by
// track, before anything is written.
TEST_F(AudioBurnTest, AtOnceOnARecorderThatCannotIsCheckedTrackByTrack) {
  SimulatedDrive drive("cd-r");
  drive.SetTraits({.track_at_once_only = true});
  std::vector<intptr_t> asked;
  on_dialog_ = [&](int32_t request, intptr_t data, intptr_t) -> int32_t {
    if (request != VORX_DIALOG_AUDIO_PROBLEMS) return VORX_ANSWER_DEFAULT;
    asked.push_back(data);
    return VORX_ANSWER_YES;
  };
  auto disc = FourTracks();
  EXPECT_EQ(BurnRecord(OpenDrive('E'), VORX_FORMAT_ISO_AUDIO, &disc.record(), kAtOnce),
            VORX_BURN_OK)
      << log_ << Errors();
  EXPECT_EQ(asked,
            (std::vector<intptr_t>{VORX_AUDIO_PROBLEM_PAUSES | VORX_AUDIO_PROBLEM_INDEX_MARKS}));
  EXPECT_EQ(drive.Refused(), "");
  ExpectFourTracks(drive);
}

// Files that are not CD audio are converted on the way: 48 kHz to 44.1 kHz, mono to stereo.
TEST_F(AudioBurnTest, ConvertsOtherRatesAndMonoFiles) {
  MustRun("sox -n -r 48000 -c 2 -b 16 " + Quote(Host("48k.wav")) + " synth 3 sine 440 sine 550");
  MustRun("sox -n -r 44100 -c 1 -b 16 " + Quote(Host("mono.wav")) + " synth 3 sine 330");
  SimulatedDrive drive("cd-r");
  RecordWith<VORX_WRITE_DISC, VORX_AUDIO_TRACK> disc(2);
  disc.record().media = VORX_MEDIA_CD;
  const std::string paths[] = {Path("48k.wav"), Path("mono.wav")};
  for (uint32_t i = 0; i < 2; ++i) {
    disc.track(i).pause_blocks = 150;
    SetFile(disc.track(i).source, VORX_EXCHANGE_WAV_FILE, paths[i]);
  }
  ASSERT_EQ(BurnRecord(OpenDrive('E'), VORX_FORMAT_ISO_AUDIO, &disc.record(), kAtOnce),
            VORX_BURN_OK)
      << log_ << Errors();
  const std::vector<std::string> tracks = SplitDisc(drive);
  ASSERT_EQ(tracks.size(), 2u);

  MustRun("sox " + Quote(Host("48k.wav")) + " -t raw " + Quote(Host("48k.raw")) + " rate -h 44100");
  const std::string resampled = folder_.Read("48k.raw");
  const size_t compared = std::min(resampled.size(), tracks[0].size()) / kBlock * kBlock;
  ASSERT_GT(compared, 2u * kBytesPerSecond);
  const Distance distance =
      DistanceOf(tracks[0].substr(0, compared), resampled.substr(0, compared));
  EXPECT_LE(distance.worst, 4);

  MustRun("sox " + Quote(Host("mono.wav")) + " -t raw -c 2 " + Quote(Host("stereo.raw")));
  std::string stereo = folder_.Read("stereo.raw");
  stereo.resize(stereo.size() / kBlock * kBlock);
  ExpectSource(tracks[1], stereo);
}

// A data track from a file of its blocks, then an audio track.
TEST_F(AudioBurnTest, AFreeStyleRecordBurnsDataAndAudio) {
  SimulatedDrive drive("cd-r");
  MakeSources();
  constexpr uint32_t kDataBlocks = 320;
  folder_.Write("data.raw", RandomBytes(kDataBlocks * 2048));
  const std::string data = Path("data.raw");
  RecordWith<VORX_WRITE_FREESTYLE, VORX_FREESTYLE_TRACK> record(2);
  record.record().media = VORX_MEDIA_CD;
  record.track(0) = {.pause_blocks = 150, .mode = VORX_TRACK_MODE_1};
  SetFile(record.track(0).source, VORX_EXCHANGE_RAW_FILE, data);
  record.track(1) = {.pause_blocks = 150, .mode = VORX_TRACK_MODE_AUDIO};
  SetFile(record.track(1).source, VORX_EXCHANGE_WAV_FILE, paths_[0]);
  ASSERT_EQ(BurnRecord(OpenDrive('E'), VORX_FORMAT_FREESTYLE, &record.record(), kAtOnce),
            VORX_BURN_OK)
      << log_ << Errors();
  ExpectRows(CdInfo(drive), {"CD-ROM Track List (1 - 2)", "  1: 00:02:00  000000 data",
                             "  2: 00:08:20  000470 audio"});
  const std::vector<std::string> tracks = SplitDisc(drive);
  ASSERT_EQ(tracks.size(), 2u);
  MustRun("cmp " + Quote(Host("track01.iso")) + " " + Quote(Host("data.raw")));
  ExpectSource(tracks[1], SourcePcm("a.wav"));
}

// A file that is missing or cannot be decoded fails the burn before anything is written.
TEST_F(AudioBurnTest, AFileThatCannotBeReadFailsBeforeAnyWrite) {
  SimulatedDrive drive("cd-r");
  folder_.Write("text.mp3", std::string(20000, 'x'));
  for (const char* name : {"missing.wav", "text.mp3"}) {
    SCOPED_TRACE(name);
    auto disc = FourTracks();
    const std::string path = Path(name);
    SetFile(disc.track(2).source, VORX_EXCHANGE_AUDIO_FILE, path);
    EXPECT_EQ(BurnRecord(OpenDrive('E'), VORX_FORMAT_ISO_AUDIO, &disc.record(), kAtOnce),
              VORX_BURN_FAILED);
    EXPECT_EQ(drive.CommandCount(mmc::Opcode::SendCueSheet), 0u);
    EXPECT_EQ(drive.CommandCount(mmc::Opcode::Write10), 0u);
  }
}

// The example program, with the texts of the files' tags and of their names.
class BurnAudioExample : public AudioBurnTest {
 protected:
  std::string Command(const std::string& arguments) const {
    return "XDG_DATA_HOME=" + Quote(Host("")) + " " + SimulatedDrive::Environment() + " " +
           Program("burn_audio") + " " + arguments;
  }
};

TEST_F(BurnAudioExample, BurnsTaggedAndUntaggedFilesWithTheirTitles) {
  SimulatedDrive drive("cd-r");
  MakeSources();
  MustRun("ffmpeg -v error -i " + Quote(Host("a.wav")) + " -metadata title='Été' -c copy " +
          Quote(Host("tagged.wav")));
  MustRun("lame --quiet --tt 'Névé' " + Quote(Host("c-source.wav")) + " " + Quote(Host("d.mp3")));
  MustRun(Command("--title Album --performer Band --pause 3 " + Quote(Host("tagged.wav")) + " " +
                  Quote(Host("b.aiff")) + " " + Quote(Host("d.mp3")) + " E: 2>&1"));
  EXPECT_EQ(drive.Refused(), "");
  ExpectRows(CdInfo(drive), {"CD-ROM Track List (1 - 3)", "  1: 00:02:00  000000 audio",
                             "  2: 00:10:00  000600 audio", "\tTITLE: Album\n\tPERFORMER: Band",
                             "Track  1:\n\tTITLE: \xC3\x89t\xC3\xA9", "Track  2:\n\tTITLE: b\n",
                             "Track  3:\n\tTITLE: N\xC3\xA9v\xC3\xA9"});
  const std::vector<std::string> tracks = SplitDisc(drive);
  ASSERT_EQ(tracks.size(), 3u);
  ExpectSource(tracks[0], SourcePcm("a.wav"));
  ExpectSource(tracks[1], SourcePcm("b.aiff"));
}

// The engine's own image format keeps the whole layout: pauses, tracks and CD-TEXT.
TEST_F(BurnAudioExample, WritesAnImageOfTheEnginesOwnFormat) {
  MakeSources();
  MustRun(Command("--title Album --pause 3 " + Quote(Host("a.wav")) + " " + Quote(Host("b.aiff")) +
                  " " + Quote(Host("disc.vrn")) + " 2>&1"));
  CSplittedImageFile file(folder_.Path("disc.vrn"), /*write=*/false);
  const std::optional<ImageContents> image = ReadImageFile(&file);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->tracks.size(), 2u);
  EXPECT_EQ(GetImageTrackStart(*image, 1, 1), 0);
  EXPECT_EQ(GetImageTrackStart(*image, 2, 0), 375);  // after the 5 seconds of a.wav
  EXPECT_EQ(GetImageTrackStart(*image, 2, 1), 600);
  EXPECT_FALSE(image->cd_text.empty());
  const std::string bytes = folder_.Read("disc.vrn");
  const std::array<std::string, 2> sources = {SourcePcm("a.wav"), SourcePcm("b.aiff")};
  for (size_t i = 0; i < sources.size(); ++i) {
    const ImageTrack& track = image->tracks[i];
    EXPECT_EQ(track.properties.mode, TRM_AUDIO_NOPRE);
    ExpectSource(bytes.substr(track.data_begin, track.DataLength()), sources[i]);
  }
}

// The folder's files first, read by xorriso, and the tracks after them; read_disc gives them back.
TEST_F(BurnAudioExample, BurnsAMixedModeCdTrackAtOnceThatReadDiscGivesBack) {
  SimulatedDrive drive("cd-r");
  MakeSources();
  folder_.Write("tree/readme.txt", "Written before the music.\n");
  folder_.Write("tree/sub/other.bin", RandomBytes(100000));
  MustRun(Command("--track-at-once --data " + Quote(Host("tree")) + " " + Quote(Host("a.wav")) +
                  " " + Quote(Host("b.aiff")) + " E: 2>&1"));
  EXPECT_EQ(drive.Refused(), "");
  ExpectRows(CdInfo(drive), {"CD-ROM Track List (1 - 3)", "  1: 00:02:00  000000 data"});
  EXPECT_EQ(drive.CommandCount(mmc::Opcode::SendCueSheet), 0u);
  EXPECT_EQ(MustRun("xorriso -indev " + Quote(drive.HostFile()) + " -find / -type f 2>/dev/null"),
            "'/readme.txt'\n'/sub/other.bin'\n");
  const std::vector<std::string> tracks = SplitDisc(drive);
  ASSERT_EQ(tracks.size(), 3u);
  ExpectSource(tracks[1], SourcePcm("a.wav"));
  ExpectSource(tracks[2], SourcePcm("b.aiff"));

  MustRun(SimulatedDrive::Environment() + " " + Program("read_disc") + " E: " + Quote(Host("out")));
  MustRun("diff -r " + Quote(Host("tree")) + " " + Quote(Host("out")) + " -x 'Track *.wav'");
  EXPECT_TRUE(Samples("out/Track 02.wav") == tracks[1]);
  EXPECT_TRUE(Samples("out/Track 03.wav") == tracks[2]);
}

// A fade of 2 seconds makes the disc 150 frames shorter.
TEST_F(BurnAudioExample, CrossFadesTheTracks) {
  SimulatedDrive drive("cd-r");
  MakeSources();
  MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(Host("long.wav")) + " synth 7 sine 440 gain -1");
  MustRun(Command("--crossfade 2 " + Quote(Host("long.wav")) + " " + Quote(Host("c-source.wav")) +
                  " E: 2>&1"));
  // 7 s less the 2 s of the fade; 4.5 s less its partial last block.
  ExpectRows(CdInfo(drive), {"  1: 00:02:00  000000 audio", "  2: 00:07:00  000375 audio",
                             "170: 00:11:37  000712 leadout"});
  const std::vector<std::string> tracks = SplitDisc(drive);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_TRUE(tracks[0] == SourcePcm("long.wav").substr(0, 375 * kBlock));
}

TEST_F(BurnAudioExample, RefusesWhatItCannotBurn) {
  SimulatedDrive drive("cd-r");
  MakeSources();
  const std::string wav = Quote(Host("a.wav"));
  const struct {
    std::string arguments;
    std::string says;
  } cases[] = {{wav, "at least one track and a target"},
               {wav + " " + Quote(Host("a.iso")), "must be a drive"},
               {"--pause -1 " + wav + " E:", "--pause takes seconds"},
               {Quote(Host("missing.wav")) + " E:", "there is no file"}};
  for (const auto& [arguments, says] : cases) {
    SCOPED_TRACE(arguments);
    const ShellResult result = Shell(Command(arguments + " 2>&1"));
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.output.find(says), std::string::npos) << result.output;
  }
  EXPECT_EQ(drive.CommandCount(mmc::Opcode::Write10), 0u);
}

}  // namespace
}  // namespace vorx::test
