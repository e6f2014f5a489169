// Audio CDs from kelgenerator and the transfer engine, judged by readers of cue sheets, by bchunk
// and by sox.
#include <regex>

#include "tests/audiovideo/judged/expected_fade.h"
#include "tests/support/memory_compilation.h"

#include "tests/modules/generator/audio_burn_fixture.h"

namespace vorx::test {
namespace {

constexpr size_t kBlock = 2352;

struct Source {
  std::string file;
  double seconds;
  std::string effect;
};

// Three tracks: a first with an ISRC and an index 2 after 2 seconds, a second of 3 seconds that
// is padded to 4 and follows without a pause, and a third after 5 seconds of silence.
const Source kSources[] = {{"a.wav", 5, "sine 440 sine 445"},
                           {"b.wav", 3, "square 300 sine 1200"},
                           {"c.wav", 6.5, "pinknoise"}};
constexpr int32_t kPauses[] = {150, 0, 375};

void BuildDisc(const TempFolder& folder, HandBuiltCompilation& compilation, bool standard_pauses) {
  compilation.catalog_number = "0123456789012";
  compilation.cd_text.SetAlbumTexts(u"Album \u00C9t\u00E9", u"Band");
  const char16_t* titles[] = {u"First \u00FC", u"Second", u"Third"};
  for (size_t i = 0; i < std::size(kSources); ++i) {
    MakeWave(folder, kSources[i].file, kSources[i].seconds, kSources[i].effect);
    auto& item = compilation.Add(
        WaveItem(folder, kSources[i].file, standard_pauses ? kStandardPauseBlocks : kPauses[i]));
    item.SetCdTextTitle(titles[i]);
    item.SetCdTextPerformer(i == 2 ? u"Guest" : u"Band");
    compilation.cd_text.AddTrack(u"", u"");
  }
  auto& first = *compilation.GetAudioItem(0);
  first.SetISRC("USXYZ2600001");
  if (!standard_pauses) first.AddIndexMark(CRational::FromFrames(150));
}

std::string CdInfo(const SimulatedDrive& drive) {
  return MustRun("cd-info --no-device-info --cue-file " + Quote(drive.HostCueFile()));
}

// Splits the disc with bchunk, which begins each track at its last INDEX line, and answers each
// track's PCM, as sox reads the WAV files, up to the next track's start; nothing for a data track.
std::vector<std::string> SplitDisc(const TempFolder& folder, const SimulatedDrive& drive) {
  const std::string cue = std::regex_replace(MustRun("cat " + Quote(drive.HostCueFile())),
                                             std::regex(" *INDEX 0[2-9][^\n]*\n"), "");
  folder.Write("split.cue", cue);
  MustRun("cd " + Quote(folder.Host()) + " && bchunk -w " + Quote(drive.HostBinFile()) +
          " split.cue track");
  std::vector<std::string> tracks;
  for (int number = 1;; ++number) {
    const std::string name =
        "track" + std::string(number < 10 ? "0" : "") + std::to_string(number) + ".wav";
    if (!Shell("test -e " + Quote(folder.Host(name))).ok()) {
      if (!Shell("test -e " + Quote(folder.Host(name.substr(0, 7) + ".iso"))).ok()) return tracks;
      tracks.emplace_back();
      continue;
    }
    MustRun("sox " + Quote(folder.Host(name)) + " -t raw " + Quote(folder.Host("track.raw")));
    tracks.push_back(folder.Read("track.raw"));
  }
}

// The PCM of a source as sox reads it, in whole blocks: a partial last block is left out.
std::string SourcePcm(const TempFolder& folder, const std::string& file) {
  MustRun("sox " + Quote(folder.Host(file)) + " -t raw " + Quote(folder.Host("source.raw")));
  std::string source = folder.Read("source.raw");
  source.resize(source.size() / kBlock * kBlock);
  return source;
}

// Each track holds its source's samples, then silence up to the next track (the padding to 4
// seconds and the next pause).
void ExpectSamplesOfSources(const TempFolder& folder, const SimulatedDrive& drive) {
  const std::vector<std::string> tracks = SplitDisc(folder, drive);
  ASSERT_EQ(tracks.size(), std::size(kSources));
  for (size_t i = 0; i < tracks.size(); ++i) {
    SCOPED_TRACE(kSources[i].file);
    const std::string source = SourcePcm(folder, kSources[i].file);
    const std::string& track = tracks[i];
    ASSERT_GE(track.size(), source.size());
    EXPECT_GT(source.size(), 0u);
    EXPECT_EQ(track.size() % kBlock, 0u);
    EXPECT_TRUE(track.compare(0, source.size(), source) == 0);
    EXPECT_EQ(track.find_first_not_of('\0', source.size()), std::string::npos);
  }
}

void ExpectRows(const std::string& report, std::initializer_list<const char*> rows) {
  for (const char* row : rows) EXPECT_NE(report.find(row), std::string::npos) << row << report;
}

// With a cue sheet, and as raw blocks whose sub-channels the driver makes.
class WrittenAtOnce : public testing::TestWithParam<WriteMode> {};
INSTANTIATE_TEST_SUITE_P(GeneratedAudioCd, WrittenAtOnce,
                         testing::Values(WriteMode::DiscAtOnce, WriteMode::UltraRaw96));

TEST_P(WrittenAtOnce, KeepsPausesIndexesNumbersAndTexts) {
  TempFolder folder;
  HandBuiltCompilation compilation;
  BuildDisc(folder, compilation, /*standard_pauses=*/false);
  AudioBurn burn({.mode = GetParam(), .verify = true});
  ASSERT_TRUE(burn.Burn(compilation)) << burn.LastError();
  const bool raw = GetParam() == WriteMode::UltraRaw96;
  EXPECT_EQ(burn.rig.drive.CommandCount(mmc::Opcode::SendCueSheet), raw ? 0u : 1u);

  // 5 s, 4 s after none, 6.5 s after 5 s.
  ExpectRows(CdInfo(burn.rig.drive),
             {"CD-ROM Track List (1 - 3)", "  1: 00:02:00  000000 audio",
              "  2: 00:07:00  000375 audio", "  3: 00:16:00  001050 audio",
              "170: 00:22:37  001537 leadout", "Media Catalog Number (MCN): 0123456789012",
              "\tTITLE: Album \xC3\x89t\xC3\xA9\n\tPERFORMER: Band",
              "Track  1:\n\tTITLE: First \xC3\xBC\n\tPERFORMER: Band",
              "Track  3:\n\tTITLE: Third\n\tPERFORMER: Guest"});
  const std::string cue = MustRun("cat " + Quote(burn.rig.drive.HostCueFile()));
  ExpectRows(cue, {"TRACK 01 AUDIO\n    ISRC USXYZ2600001\n",
                   "INDEX 01 00:00:00\n    INDEX 02 00:02:00\n  TRACK 02",
                   "INDEX 01 00:05:00\n  TRACK 03", "INDEX 00 00:09:00\n    INDEX 01 00:14:00"});
  ExpectSamplesOfSources(folder, burn.rig.drive);
}

TEST(GeneratedAudioCd, WrittenTrackAtOnceKeepsItsSamplesAndNumbers) {
  TempFolder folder;
  HandBuiltCompilation compilation;
  BuildDisc(folder, compilation, /*standard_pauses=*/true);
  // Verified by a drive that reads the samples of audio with their bytes swapped.
  AudioBurn burn(
      {.mode = WriteMode::TrackAtOnce, .traits = {.swaps_audio_bytes = true}, .verify = true});
  ASSERT_TRUE(burn.Burn(compilation)) << burn.LastError();

  const std::string report = CdInfo(burn.rig.drive);
  ExpectRows(report, {"  1: 00:02:00  000000 audio", "  2: 00:09:00  000525 audio",
                      "  3: 00:15:00  000975 audio", "Media Catalog Number (MCN): 0123456789012"});
  EXPECT_EQ(report.find("CD-TEXT for Disc"), std::string::npos) << report;
  EXPECT_NE(MustRun("cat " + Quote(burn.rig.drive.HostCueFile())).find("ISRC USXYZ2600001"),
            std::string::npos);
  ExpectSamplesOfSources(folder, burn.rig.drive);
}

// Two tracks of 6 seconds, the second fading in over the last 2 seconds of the first: the disc
// is 2 seconds shorter, the first track ends where the fade begins, and the second begins with the
// mix. Also when a simulation went first, and after a burn that was aborted within the fade.
TEST(GeneratedAudioCd, ACrossFadeShortensTheDiscAndMixesAsAnIndependentProgramDoes) {
  constexpr uint32_t kSmallChunk = 64 * 1024;  // a fraction of a track
  TempFolder folder;
  MakeWave(folder, "a.wav", 6, "sine 440 sine 445 gain -1");
  MakeWave(folder, "b.wav", 6, "square 300 sine 1200 gain -2");
  folder.Write("fade.py", kExpectedFade);
  HandBuiltCompilation compilation;
  compilation.Add(WaveItem(folder, "a.wav", kStandardPauseBlocks));
  compilation.Add(WaveItem(folder, "b.wav", 0)).SetCrossFadeLength(150, 75, 1);
  const std::string first = SourcePcm(folder, "a.wav");

  enum class Before { Nothing, Simulation, AbortedBurn };
  for (Before before : {Before::Nothing, Before::Simulation, Before::AbortedBurn}) {
    SCOPED_TRACE(static_cast<int>(before));
    if (before == Before::AbortedBurn) {
      AudioBurn aborted;
      // Within the second track's fade, while reading waits for writing.
      aborted.progress.abort_at = 350;
      aborted.settings.chunk_size = kSmallChunk;
      aborted.settings.buffer_size = 2 * kSmallChunk;
      EXPECT_FALSE(aborted.Burn(compilation));
    }
    AudioBurn burn({.verify = true});
    const auto simulation = {TransferPass::Simulate, TransferPass::Write};
    ASSERT_TRUE(before == Before::Simulation ? burn.Burn(compilation, simulation)
                                             : burn.Burn(compilation))
        << burn.LastError();
    ExpectRows(CdInfo(burn.rig.drive),
               {"  1: 00:02:00  000000 audio", "  2: 00:06:00  000300 audio",
                "170: 00:12:00  000750 leadout"});
    const std::vector<std::string> tracks = SplitDisc(folder, burn.rig.drive);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_TRUE(tracks[0] == first.substr(0, 300 * kBlock));
    folder.Write("second.raw", tracks[1]);
    EXPECT_EQ(MustRun("python3 " + Quote(folder.Host("fade.py")) + " " +
                      Quote(folder.Host("a.wav")) + " " + Quote(folder.Host("b.wav")) + " " +
                      Quote(folder.Host("second.raw")) + " " + std::to_string(2 * 176400)),
              "0 " + std::to_string(tracks[1].size() / 2) + "\n");
  }
}

// A data part and an audio part, as the burn call joins them for a mixed-mode disc.
class MixedModeCompilation : public CCompilation {
 public:
  std::u16string_view GetName() const override { return u"mixed"; }
  bool GetMixedModeFlag() override { return true; }
  CISO9660Compilation* GetIsoCompilation() override { return &data; }
  CCompilation* GetTrackCompilation() override { return &audio; }

  MemoryCompilation data;
  HandBuiltCompilation audio;
};

// The data track first, read by xorriso, and the audio tracks after it in the same session.
TEST(GeneratedAudioCd, AMixedModeDiscHasItsDataTrackFirst) {
  for (WriteMode mode : {WriteMode::DiscAtOnce, WriteMode::TrackAtOnce}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TempFolder folder;
    MixedModeCompilation compilation;
    compilation.data.AddFile("folder/readme.txt", "Written before the music.\n");
    compilation.data.AddFile("other.bin", RandomBytes(100000));
    MakeWave(folder, "a.wav", 5, "sine 440");
    MakeWave(folder, "b.wav", 4, "square 300");
    compilation.audio.Add(WaveItem(folder, "a.wav", kStandardPauseBlocks));
    compilation.audio.Add(WaveItem(folder, "b.wav", kStandardPauseBlocks));
    AudioBurn burn({.mode = mode, .verify = true});
    ASSERT_TRUE(burn.Burn(compilation)) << burn.LastError();

    const std::string report = CdInfo(burn.rig.drive);
    ExpectRows(report, {"CD-ROM Track List (1 - 3)", "  1: 00:02:00  000000 data",
                        "audio  false  no    2        no"});
    EXPECT_EQ(MustRun("xorriso -indev " + Quote(burn.rig.drive.HostFile()) +
                      " -find / -type f 2>/dev/null"),
              "'/folder/readme.txt'\n'/other.bin'\n");
    const std::vector<std::string> tracks = SplitDisc(folder, burn.rig.drive);
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_TRUE(tracks[0].empty());
    for (size_t i = 1; i < 3; ++i) {
      const std::string source = SourcePcm(folder, i == 1 ? "a.wav" : "b.wav");
      EXPECT_TRUE(tracks[i].compare(0, source.size(), source) == 0) << i;
      EXPECT_EQ(tracks[i].find_first_not_of('\0', source.size()), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace vorx::test
