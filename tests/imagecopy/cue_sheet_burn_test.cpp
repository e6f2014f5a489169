// Cue sheets read into their compilation, whose tracks kelcuegen makes and the transfer engine
// burns through kelmmc to a simulated CD-R, judged by bchunk, cd-info and sox.
#include <gtest/gtest.h>

#include <fstream>

#include "contracts/burn/generator.h"
#include "contracts/module_names.h"
#include "contracts/progress.h"
#include "formats/cd/sector_codec.h"
#include "imagecopy/cue/cue_compilation.h"
#include "platform/unicode.h"
#include "support/errors/error_list.h"
#include "tests/modules/mmc/driver_fixture.h"
#include "tests/support/raw_sectors.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

// One second of 44100 Hz stereo 16-bit audio is 176400 bytes, which is 75 blocks of this size. The
// sheets' MM:SS:FF times count those blocks, so 00:04:00 is block 300.
constexpr size_t kBlock = 2352;
constexpr size_t kUserData = 2048;

// Holds what one burn needs, and the order of the members matters. They are destroyed from the
// last to the first, so the transfer goes before the generator, both go before the rig whose
// driver the settings point to, and the module that made the generator is released last.
class CueBurn {
 public:
  CueBurn() : rig("cd-r") {
    settings.recorders = {rig.operator->()};
    settings.write_mode = WriteMode::DiscAtOnce;
    settings.speed = kMaxSpeed;
    // Without the module's open function the generator stays null, and Burn then returns false
    // instead of dereferencing it.
    if (auto* open = module_.Find<OpenGeneratorFunction>(kOpenGeneratorName)) {
      generator.reset(open());
    }
    transfer = OpenTransfer(settings, kTransferVersion);
  }
  ~CueBurn() {
    // The destructor's body runs before the members are destroyed, so Close still finds the
    // generator, the progress and the drive alive.
    if (transfer) transfer->Close();
  }

  // Runs connect, write and verify as one chain that stops at the first step that fails. The error
  // list is emptied first, so that LastError speaks of this burn and not of an earlier one.
  bool Burn(CCompilation& compilation, bool verify = true) {
    ERRClearErrors();
    return generator && transfer && transfer->Connect(*generator, compilation, progress) &&
           transfer->Run(TransferPass::Write) && (!verify || transfer->Run(TransferPass::Verify));
  }
  static std::string LastError() { return ToUtf8(GetLatestErrorDescription(true)); }

 private:
  platform::Module module_ = platform::Module::Load(kCueGeneratorModule);

 public:
  Rig rig;
  CTransferSettings settings;
  CProgress progress;
  std::unique_ptr<CAbstractGenerator> generator;
  std::unique_ptr<CAbstractTransfer> transfer;
};

// Samples made by sox, `seconds` long.
std::string Samples(const TempFolder& folder, double seconds, const std::string& effect) {
  // Raw output has no header, so the size of the file is the size of the samples: 10 seconds give
  // 1764000 bytes, or 750 blocks. Another call in the same folder overwrites s.raw, which is why
  // the bytes are returned and not the path.
  MustRun("sox -n -r 44100 -c 2 -b 16 -t raw " + Quote(folder.Host("s.raw")) + " synth " +
          std::to_string(seconds) + " " + effect);
  return folder.Read("s.raw");
}

// The tracks that bchunk splits from a BIN file and its sheet: user data of data tracks, raw
// samples of audio tracks.
std::vector<std::string> Split(const TempFolder& folder, const std::string& bin,
                               const std::string& cue) {
  // The split folder is made anew, because the loop below finds tracks by the files that exist.
  // Files left from an earlier and longer split would be counted as tracks of this one.
  MustRun("cd " + Quote(folder.Host()) + " && rm -rf split && mkdir split && bchunk " + Quote(bin) +
          " " + Quote(cue) + " split/track >/dev/null");
  std::vector<std::string> tracks;
  // bchunk numbers its files with two digits and ends them in .iso for data and .cdr for audio.
  // The first number that has neither file ends the list, so a result of 3 entries means track01
  // to track03.
  for (int number = 1;; ++number) {
    const std::string stem =
        "split/track" + std::string(number < 10 ? "0" : "") + std::to_string(number);
    if (Shell("test -e " + Quote(folder.Host(stem + ".iso"))).ok()) {
      tracks.push_back(folder.Read(stem + ".iso"));
    } else if (Shell("test -e " + Quote(folder.Host(stem + ".cdr"))).ok()) {
      tracks.push_back(folder.Read(stem + ".cdr"));
    } else {
      return tracks;
    }
  }
}

std::string ReadHostFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string. Callers that take a part from further
  // on then get an out_of_range exception from substr, and the others fail on the sizes.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Where two runs of bytes first differ, for a failure's text.
std::string Difference(const std::string& a, const std::string& b) {
  // With both ends given, mismatch stops at the end of the shorter run. If one run is the
  // beginning of the other, the position reported is the shorter size.
  const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
         ", first difference at " + std::to_string(at - a.begin());
}
// Compares inside EXPECT_TRUE because EXPECT_EQ would print both operands, which are megabytes of
// samples here. The arguments are evaluated again for the message when the comparison fails, so
// they should have no side effects.
#define EXPECT_SAME(a, b) EXPECT_TRUE((a) == (b)) << Difference((a), (b))

// Looks for the rows one by one anywhere in the report, so their order is not checked. A row that
// holds line breaks also checks that its lines follow each other directly.
void ExpectRows(const std::string& report, std::initializer_list<const char*> rows) {
  for (const char* row : rows) EXPECT_NE(report.find(row), std::string::npos) << row << report;
}

// A data track and two audio tracks of one BIN file: the second with a generated pause, an ISRC
// and texts, the third with a pause from the file.
TEST(CueSheetBurn, ADataAndTwoAudioTracksOfOneFileKeepTheirBytesAndPlaces) {
  TempFolder folder;
  const std::string audio = Samples(folder, 10, "sine 440 sine 445");  // 750 blocks
  ASSERT_EQ(audio.size(), 750 * kBlock);
  // The 300 raw sectors are as large as audio blocks, so the audio begins at file time 00:04:00
  // and the file ends at block 1050, which is 00:14:00.
  folder.Write("disc.bin", RawMode1(300) + audio);
  // PREGAP adds 150 blocks that are not in the file, while INDEX 00 marks a pause that is. In file
  // blocks, track 2 runs from 300 to 675, and track 3 has its pause at 675 and its index 1 at 750.
  const std::u16string sheet = folder.Write("disc.cue",
                                            "TITLE \"Album\"\n"
                                            "PERFORMER \"Band\"\n"
                                            "FILE \"disc.bin\" BINARY\n"
                                            "  TRACK 01 MODE1/2352\n"
                                            "    INDEX 01 00:00:00\n"
                                            "  TRACK 02 AUDIO\n"
                                            "    TITLE \"Two\"\n"
                                            "    PERFORMER \"Band\"\n"
                                            "    ISRC USXYZ2600001\n"
                                            "    PREGAP 00:02:00\n"
                                            "    INDEX 01 00:04:00\n"
                                            "  TRACK 03 AUDIO\n"
                                            "    TITLE \"Three\"\n"
                                            "    INDEX 00 00:09:00\n"
                                            "    INDEX 01 00:10:00\n");
  CCDRWINCompilation compilation;
  ASSERT_TRUE(compilation.ReadCueFile(sheet));
  EXPECT_EQ(compilation.GetName(), sheet);
  ASSERT_EQ(compilation.GetItemCount(), 3);
  // Pause, data and gap once each.
  EXPECT_EQ(compilation.items()[2]->GetTotalBlocks(), 375u);
  const std::unique_ptr<CTrackInfo> layout = compilation.CreateTrackInfo(false);
  // Starts are those of index 1 on the disc. Track 2 comes after 300 data blocks and 150 of
  // generated pause, so at 450. Its 375 blocks end at 825, and the 75 of the next pause put track
  // 3 at 900.
  EXPECT_EQ(layout->GetTrackStart(1), 450);
  EXPECT_EQ(layout->GetTrackStart(2), 900);

  // Not verified: the simulated drive keeps the user data of data blocks only, and reads their
  // codes as zeros, so raw blocks cannot read back as they were written.
  CueBurn burn;
  ASSERT_TRUE(burn.Burn(compilation, /*verify=*/false)) << burn.LastError();
  const SimulatedDrive& drive = burn.rig.drive;
  // The times in cd-info's list run 2 seconds ahead of the block numbers beside them: block 450 is
  // 6 seconds into the disc and is shown as 00:08:00. The lead-out at 1200 is track 3's start plus
  // its 300 blocks.
  ExpectRows(MustRun("cd-info --no-device-info --cue-file " + Quote(drive.HostCueFile())),
             {"CD-ROM Track List (1 - 3)", "  1: 00:02:00  000000 data",
              "  2: 00:08:00  000450 audio", "  3: 00:14:00  000900 audio",
              "170: 00:18:00  001200 leadout", "\tTITLE: Album\n\tPERFORMER: Band",
              "Track  2:\n\tTITLE: Two\n\tPERFORMER: Band", "Track  3:\n\tTITLE: Three"});
  // The track list shows where index 1 lies but not where a pause begins, so the drive's own sheet
  // is read for that. Track 3's pause is at block 825, or 00:11:00, with no 2 seconds added.
  const std::string cue = MustRun("cat " + Quote(drive.HostCueFile()));
  ExpectRows(
      cue, {"TRACK 02 AUDIO\n    ISRC USXYZ2600001\n", "INDEX 00 00:11:00\n    INDEX 01 00:12:00"});

  const std::vector<std::string> source =
      Split(folder, folder.Host("disc.bin"), folder.Host("disc.cue"));
  // This call removes the files of the split before it, whose contents are already in memory.
  const std::vector<std::string> disc = Split(folder, drive.HostBinFile(), drive.HostCueFile());
  // Both counts are asserted before the lists are indexed, since a missing track would otherwise
  // be read past the end.
  ASSERT_EQ(source.size(), 3u);
  ASSERT_EQ(disc.size(), 3u);
  EXPECT_SAME(disc[0], source[0]);
  EXPECT_SAME(disc[1], source[1]);
  EXPECT_SAME(disc[2], source[2]);
  // Checks bchunk's part against the samples themselves. Track 3's index 1 is file block 750, and
  // taking off the 300 data blocks leaves block 450 of the audio.
  EXPECT_SAME(source[2], audio.substr(450 * kBlock));
}

// Pauses at the end of the previous file, as extracted discs keep them, and two WAVE files.
TEST(CueSheetBurn, APauseThatEndsTheFileBeforeStaysWithItsTrack) {
  TempFolder folder;
  // 6 seconds are 450 blocks, and the 5 seconds of the second file are 375, so both together fill
  // 825.
  MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(folder.Host("1.wav")) + " synth 6 sine 300");
  MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(folder.Host("2.wav")) + " synth 5 square 500");
  // Track 2 begins in one file and goes on in the other. Its INDEX 00 counts from the start of
  // 1.wav and its INDEX 01 from the start of 2.wav, so 00:00:00 there does not lie before
  // 00:05:00.
  const std::u16string sheet = folder.Write("gaps.cue",
                                            "FILE \"1.wav\" WAVE\n"
                                            "  TRACK 01 AUDIO\n"
                                            "    INDEX 01 00:00:00\n"
                                            "  TRACK 02 AUDIO\n"
                                            "    INDEX 00 00:05:00\n"
                                            "FILE \"2.wav\" WAVE\n"
                                            "    INDEX 01 00:00:00\n");
  CCDRWINCompilation compilation;
  ASSERT_TRUE(compilation.ReadCueFile(sheet));
  // The second FILE line must not open a new track: two TRACK lines give two items.
  ASSERT_EQ(compilation.GetItemCount(), 2);
  CueBurn burn;
  ASSERT_TRUE(burn.Burn(compilation)) << burn.LastError();
  const SimulatedDrive& drive = burn.rig.drive;
  // Track 1 is 5 seconds, track 2's pause 1 second of the first file, its index 1 the second.
  ExpectRows(MustRun("cd-info --no-device-info --cue-file " + Quote(drive.HostCueFile())),
             {"  1: 00:02:00  000000 audio", "  2: 00:08:00  000450 audio",
              "170: 00:13:00  000825 leadout"});
  ExpectRows(MustRun("cat " + Quote(drive.HostCueFile())),
             {"INDEX 00 00:05:00\n    INDEX 01 00:06:00"});
  // Given two inputs, sox joins them end to end. That is what the disc must hold, as this sheet
  // adds no silence of its own between the files.
  MustRun("sox " + Quote(folder.Host("1.wav")) + " " + Quote(folder.Host("2.wav")) + " -t raw " +
          Quote(folder.Host("both.raw")));
  std::string bin = ReadHostFile(drive.HostBinFile());
  // A bin shorter than 825 blocks gives a shorter part and fails on its size. Bytes after the 825
  // blocks are not compared.
  EXPECT_SAME(bin.substr(0, 825 * kBlock), folder.Read("both.raw"));
}

// One WAVE file cut into three tracks is what sox trims of it.
TEST(CueSheetBurn, OneWaveFileCutIntoThreeTracksEqualsItsTrims) {
  TempFolder folder;
  // The pitch rises through the whole file, so a track cut from the wrong place does not sound, or
  // compare, like the right one. The 13 seconds are 975 blocks.
  MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(folder.Host("all.wav")) +
          " synth 13 sine 200-2000");
  // 00:08:30 means 30 blocks after second 8, not 8.3 seconds. It is block 8 * 75 + 30 = 630, which
  // is 8.4 seconds and the reason for that number in the trims.
  const std::u16string sheet = folder.Write("three.cue",
                                            "FILE \"all.wav\" WAVE\n"
                                            "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                            "TRACK 02 AUDIO\nINDEX 01 00:04:00\n"
                                            "TRACK 03 AUDIO\nINDEX 01 00:08:30\n");
  CCDRWINCompilation compilation;
  ASSERT_TRUE(compilation.ReadCueFile(sheet));
  CueBurn burn;
  ASSERT_TRUE(burn.Burn(compilation)) << burn.LastError();
  const std::string bin = ReadHostFile(burn.rig.drive.HostBinFile());
  // The equals sign makes sox take a position from the start of the file, where a bare number
  // would be a length. The pairs beside it are the first block and the block count: 300 to 630 is
  // 330 blocks, and the rest up to 975 is 345.
  const std::pair<const char*, std::pair<size_t, size_t>> trims[] = {
      {"0 =4", {0, 300}}, {"4 =8.4", {300, 330}}, {"8.4", {630, 345}}};
  for (const auto& [trim, blocks] : trims) {
    SCOPED_TRACE(trim);
    MustRun("sox " + Quote(folder.Host("all.wav")) + " -t raw " + Quote(folder.Host("t.raw")) +
            " trim " + trim);
    // No track has a pause, so a block has the same number on the disc as in the file.
    EXPECT_SAME(bin.substr(blocks.first * kBlock, blocks.second * kBlock), folder.Read("t.raw"));
  }
}

// A file of 2048-byte data blocks and then audio: each track's place in the file is counted in
// the blocks of the tracks before it.
TEST(CueSheetBurn, AFileThatMixesBlockSizesBurnsEachTrackWhole) {
  TempFolder folder;
  const std::string data = Blocks(300, 3);
  const std::string audio = Samples(folder, 12, "sine 330");  // 900 blocks
  folder.Write("mixed.bin", data + audio);
  // INDEX 01 00:04:00 is block 300 of the file, but its byte is 300 * 2048 = 614400. Counting the
  // data in blocks of 2352 would give 705600 and start the audio 91200 bytes too late.
  const std::u16string sheet = folder.Write("mixed.cue",
                                            "FILE mixed.bin BINARY\n"
                                            "TRACK 01 MODE1/2048\nINDEX 01 00:00:00\n"
                                            "TRACK 02 AUDIO\nPREGAP 00:02:00\nINDEX 01 00:04:00\n"
                                            "TRACK 03 AUDIO\nINDEX 01 00:10:00\n");
  CCDRWINCompilation compilation;
  ASSERT_TRUE(compilation.ReadCueFile(sheet));
  CueBurn burn;
  ASSERT_TRUE(burn.Burn(compilation)) << burn.LastError();
  const SimulatedDrive& drive = burn.rig.drive;
  // The 300 data blocks and the 150 of PREGAP put track 2 at 450. Its 450 blocks, from 00:04:00 to
  // 00:10:00, put track 3 at 900, and the 450 left in the file end at 1350.
  ExpectRows(MustRun("cd-info --no-device-info --cue-file " + Quote(drive.HostCueFile())),
             {"  1: 00:02:00  000000 data", "  2: 00:08:00  000450 audio",
              "  3: 00:14:00  000900 audio", "170: 00:20:00  001350 leadout"});
  // The drive's two files are laid out differently. This one begins with the 2048-byte user data
  // of the data track, while the bin below has 2352 bytes for a block, so the audio is found there
  // at 450 * 2352.
  EXPECT_SAME(ReadHostFile(drive.HostFile()).substr(0, data.size()), data);
  const std::string bin = ReadHostFile(drive.HostBinFile());
  // Tracks 2 and 3 adjoin on the disc as they do in the file, so their 900 blocks are compared in
  // one piece.
  EXPECT_SAME(bin.substr(450 * kBlock, audio.size()), audio);
}

// Each track's length is counted in its own blocks: 2048 bytes for the data, 2352 for the audio.
TEST(CueSheetCompilation, CutsAFileOfMixedBlockSizesByEachTracksOwn) {
  TempFolder folder;
  // The sizes are chosen so that one block size for the whole file cannot give the right counts:
  // its 1555200 bytes are about 661 blocks of 2352 or 759 of 2048, but 700 blocks in truth.
  folder.Write("mixed.bin", std::string(300 * kUserData, 'd') + std::string(400 * kBlock, '\0'));
  const std::u16string sheet = folder.Write("mixed.cue",
                                            "FILE mixed.bin BINARY\n"
                                            "TRACK 01 MODE1/2048\nINDEX 01 00:00:00\n"
                                            "TRACK 02 AUDIO\nINDEX 01 00:04:00\n"
                                            "TRACK 03 AUDIO\nINDEX 01 00:06:00\n");
  CCDRWINCompilation compilation;
  ASSERT_TRUE(compilation.ReadCueFile(sheet));
  ASSERT_EQ(compilation.GetItemCount(), 3);
  EXPECT_EQ(compilation.items()[0]->GetDataBlocks(), 300u);
  EXPECT_EQ(compilation.items()[1]->GetDataBlocks(), 150u);
  // The last track has no index after it to end it, so its length comes from the file's size: 700
  // blocks less the 450 before 00:06:00.
  EXPECT_EQ(compilation.items()[2]->GetDataBlocks(), 250u);
  EXPECT_TRUE(compilation.IsFirstTrackData() == false);
}

// The pause that a raw data track's item makes is of sectors with their own addresses on the disc.
TEST(CueSheetCompilation, MakesTheSectorsOfARawTracksPauseAtTheirPlace) {
  TempFolder folder;
  // The data begins at file block 200, which is 00:02:50. RawMode1 numbers its sectors from 0, so
  // their addresses fit neither the place in the file nor the one on the disc.
  folder.Write("a.bin", std::string(200 * kBlock, '\0') + RawMode1(400));
  const std::u16string sheet = folder.Write("a.cue",
                                            "FILE a.bin BINARY\n"
                                            "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                            "TRACK 02 MODE1/2352\nPREGAP 00:01:00\n"
                                            "INDEX 01 00:02:50\n");
  CCDRWINCompilation compilation;
  ASSERT_TRUE(compilation.ReadCueFile(sheet));
  // The name is not kept, so the call matters here just for what it does to the compilation before
  // the item is opened.
  compilation.GetGeneratorLibraryName(nullptr, nullptr);
  // Track 1 is padded to 300 blocks: track 2's pause begins at block 300.
  CCDRWINImageItem& second = *compilation.items()[1];
  ASSERT_TRUE(second.Open());
  // Room for the 75 blocks of the one-second pause and the first block of the file, so that a
  // single Read has to cross from made sectors to stored ones.
  std::string blocks(76 * kBlock, '\0');
  uint32_t read = 0;
  ASSERT_TRUE(second.Read(blocks.data(), static_cast<uint32_t>(blocks.size()), &read));
  second.Close();
  // The first and the last sector of the pause, which must carry blocks 300 and 374.
  for (const size_t i : {0, 74}) {
    // The 4 bytes after the sync pattern are the sector's address and mode. Parse turns the
    // address back into a block number.
    const auto header = cd::SectorHeader::Parse(
        ByteView(reinterpret_cast<const uint8_t*>(&blocks[i * kBlock + cd::kSync.size()]), 4));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->block, static_cast<int32_t>(300 + i));
  }
  // Then the file's own sector, which was made for block 0.
  EXPECT_EQ(blocks.substr(75 * kBlock), RawMode1(1));
  // Track 1's 300 blocks and the pause of 75.
  EXPECT_EQ(compilation.CreateTrackInfo(false)->GetTrackStart(1), 375);
}

TEST(CueSheetCompilation, RefusesSheetsWhoseFilesDoNotHoldTheirTracks) {
  TempFolder folder;
  folder.Write("a.bin", std::string(100 * kBlock, '\0'));
  folder.MakeFolder("folder.bin");
  // truncate sets the size without writing the data. 4 GiB is 4294967296 bytes, one more than 32
  // bits can hold.
  MustRun("truncate -s 4G " + Quote(folder.Host("big.bin")));
  const std::string kAudio = "TRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  // a.bin has 100 blocks, so an index at 00:02:00, which is block 150, lies outside it. In the
  // next sheet track 2 begins at block 10 although track 1 begins at 75, and in the one after that
  // index 1 is at 0 and index 0 at 75.
  const std::pair<const char*, std::string> sheets[] = {
      {"a file of 4 GiB", "FILE big.bin BINARY\n" + kAudio},
      {"missing file", "FILE none.bin BINARY\n" + kAudio},
      {"a folder", "FILE folder.bin BINARY\n" + kAudio},
      {"no regular file", "FILE /dev/zero BINARY\n" + kAudio},
      {"motorola", "FILE a.bin MOTOROLA\n" + kAudio},
      {"index past the end",
       "FILE a.bin BINARY\n" + kAudio + "TRACK 02 AUDIO\nINDEX 01 00:02:00\n"},
      {"index before the track",
       "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:01:00\n"
       "TRACK 02 AUDIO\nINDEX 01 00:00:10\nTRACK 03 AUDIO\nINDEX 01 00:00:20\n"},
      {"index 1 before index 0",
       "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:01:00\nINDEX 01 00:00:00\n"},
      {"no file at all", kAudio},
  };
  for (const auto& [what, text] : sheets) {
    // A new compilation for each sheet, so that nothing left from one refusal can decide the next.
    CCDRWINCompilation compilation;
    // The sheet is passed as text and x.cue is never written. Its path tells where the files named
    // in the sheet are looked for.
    EXPECT_FALSE(compilation.ParseCueSheet(folder.Path("x.cue"), text)) << what;
  }
  // Beside the sheet, also for a sheet named without a folder, and with backslashes.
  CCDRWINCompilation compilation;
  // The same track text is accepted here, which shows that the refusals above come from what
  // differs in the sheets and not from kAudio.
  EXPECT_TRUE(compilation.ParseCueSheet(folder.Path("x.cue"), "FILE .\\a.bin BINARY\n" + kAudio));
  EXPECT_EQ(ResolveCuePath("a.bin", u""), u"a.bin");
}

TEST(CueSheetCompilation, TakesARawCdTextFileAsItsPacks) {
  TempFolder folder;
  folder.Write("a.bin", std::string(400 * kBlock, '\0'));
  // 55 bytes and 56 bytes: three packs of 18, with one byte and with two bytes left over.
  folder.Write("n.cdt", std::string(18 * 3 + 1, 'p'));
  folder.Write("m.cdt", std::string(18 * 3 + 2, 'p'));
  const std::string kRest = "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  CCDRWINCompilation odd;
  ASSERT_TRUE(odd.ParseCueSheet(folder.Path("x.cue"), "CDTEXTFILE n.cdt\n" + kRest));
  // The single byte left over is dropped, while the two of the other file are kept below. The
  // buffer is therefore not cut to whole packs.
  EXPECT_EQ(odd.GetCdTextInfo()->GetPackBuffer().size(), 54u);
  CCDRWINCompilation whole;
  ASSERT_TRUE(whole.ParseCueSheet(folder.Path("x.cue"), "CDTEXTFILE \"m.cdt\"\n" + kRest));
  EXPECT_EQ(whole.GetCdTextInfo()->GetPackBuffer().size(), 56u);
  // A file that is too large for a lead-in, or no file, gives no texts.
  folder.Write("big.cdt", std::string(40000, 'p'));
  CCDRWINCompilation big;
  // Texts that cannot be used do not make the sheet fail: parsing succeeds and the text info is
  // null, so callers have to check for that.
  ASSERT_TRUE(big.ParseCueSheet(folder.Path("x.cue"), "CDTEXTFILE big.cdt\n" + kRest));
  EXPECT_EQ(big.GetCdTextInfo(), nullptr);
}

}  // namespace
}  // namespace vorx::test
