// The extended interface's compilation objects, made by their factories, filled through their flat
// functions and burned with VORX_WRITE_EXTENDED to the simulated drive. Data is judged by
// xorriso, audio by cd-info, bchunk and sox.
#include <cstdlib>
#include <regex>

#include "ExtendedInterfaces/data_compilation.h"
#include "ExtendedInterfaces/extended_compilations.h"
#include "platform/code_page.h"
#include "support/errors/error_list.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/raw_sectors.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

// Bytes of user data in one block. The random payloads below are sized by it: the cue sheet's data
// track of 300 blocks takes 300 * 2048 = 614400 bytes.
constexpr size_t kUserData = 2048;
constexpr uint32_t kAtOnce = VORX_BURN_WRITE | VORX_BURN_DISC_AT_ONCE;

// Each test builds a compilation object, hands it to BurnObject and then reads what the simulated
// drive wrote through its host files with outside tools. The fixture owns the device handles and
// closes them; the compilation objects belong to the test that made them, which frees them through
// the flat function of their kind.
class ExtendedBurn : public BurnTest {
 protected:
  // The drives are locals of the test body and are gone by now, while the handles opened on them
  // are still held here. They are closed before the base class tears down its own part.
  void TearDown() override {
    for (VORX_DEVICE_HANDLE device : devices_) VorxCloseDevice(device);
    BurnTest::TearDown();
  }

  // Every call opens a new handle, also for a drive that already has one, and keeps it until
  // TearDown. A test that burns twice therefore holds two handles on the same drive.
  VORX_DEVICE_HANDLE Open(const SimulatedDrive& drive) {
    devices_.push_back(OpenDrive(drive.letter()));
    return devices_.back();
  }

  // The object travels as a void pointer, so kind is what tells the library its type, and the two
  // must match. Without with_record the burn gets a null progress pointer, which leaves the
  // reporting to a progress object set on the compilation itself.
  int32_t BurnObject(const SimulatedDrive& drive, int32_t kind, void* object,
                     uint32_t flags = kAtOnce, bool with_record = true) {
    const VORX_WRITE_EXTENDED record = {.kind = kind, .compilation = object, .copy_count = 1};
    // Emptied before each burn, so that a failed assertion that prints log_ does not show lines of
    // an earlier burn in the same test.
    log_.clear();
    return VorxBurn(Open(drive), VORX_FORMAT_EXTENDED, &record, flags, 0,
                    with_record ? &progress_ : nullptr);
  }

  // The file has the format of CD audio, 44100 Hz, stereo and 16 bits, so its samples can be
  // compared with the burned ones byte for byte. In synth the first word is the length in seconds:
  // "5 sine 440" gives 5 * 44100 * 4 = 882000 bytes, exactly 375 frames of 2352. sox writes to the
  // host path, while the caller gets the path that the library is to open.
  std::u16string Wav(const std::string& name, const std::string& synth) const {
    MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(folder_.Host(name)) + " synth " + synth);
    return folder_.Path(name);
  }

  // Strips the WAV header, so that sources and split tracks compare by their samples alone. s.raw
  // is overwritten by each call; the contents are returned as a string, so earlier results stay
  // valid.
  std::string Samples(const std::string& name) const {
    MustRun("sox " + Quote(folder_.Host(name)) + " -t raw " + Quote(folder_.Host("s.raw")));
    return folder_.Read("s.raw");
  }

  static std::string CdInfo(const SimulatedDrive& drive) {
    return MustRun("cd-info --no-device-info --no-disc-mode --cue-file " +
                   Quote(drive.HostCueFile()));
  }

  // The tracks as bchunk splits them: user data of data tracks, samples of audio tracks as sox
  // reads bchunk's WAV files. bchunk begins a track at its last INDEX line, so index 2 and above
  // are left out.
  std::vector<std::string> Split(const SimulatedDrive& drive) const {
    // Whole lines of index 02 to 09 go, with their indent and line end; index 00 and 01 stay.
    const std::string cue = std::regex_replace(MustRun("cat " + Quote(drive.HostCueFile())),
                                               std::regex(" *INDEX 0[2-9][^\n]*\n"), "");
    folder_.Write("split.cue", cue);
    // The tracks of an earlier call are deleted first, or a disc with fewer tracks would seem to
    // have the leftovers as well. The pattern takes everything that begins with t0, so a test must
    // not give its own files such names. With -w bchunk writes audio tracks as WAV files.
    MustRun("cd " + Quote(folder_.Host()) + " && rm -f t0* && bchunk -w " +
            Quote(drive.HostBinFile()) + " split.cue t >/dev/null");
    std::vector<std::string> tracks;
    // Numbers without a file are skipped, so the size of the result is the count of tracks found.
    // A fifth track would go unseen; this list must grow before a test burns more than four.
    for (const std::string number : {"01", "02", "03", "04"}) {
      const std::string stem = "t" + number;
      if (Shell("test -e " + Quote(folder_.Host(stem + ".iso"))).ok()) {
        tracks.push_back(folder_.Read(stem + ".iso"));
      } else if (Shell("test -e " + Quote(folder_.Host(stem + ".wav"))).ok()) {
        tracks.push_back(Samples(stem + ".wav"));
      }
    }
    return tracks;
  }

  // Each row is looked for as a piece of text anywhere in the report. Neither the order of the
  // rows nor the rest of their lines is checked, and a miss prints the whole report.
  static void ExpectRows(const std::string& report, std::initializer_list<std::string> rows) {
    for (const std::string& row : rows) {
      EXPECT_NE(report.find(row), std::string::npos) << row << "\n" << report;
    }
  }

  // Three tracks a, b and c of 5 seconds each; b is removed and c moved before a.
  CVorxAudioCompilation* ThreeTracksReordered() {
    // The caller gets the object and must free it with ExtAudioFree.
    CVorxAudioCompilation* audio = ExtAudioCreate();
    int32_t index = 7;
    // A position of -1 appends. The index handed back counts from 0, unlike the track numbers of
    // the other calls, which count from 1; it starts at 7 here so that reading 0 proves the call
    // wrote it.
    EXPECT_NE(ExtAudioAddTrack(audio, -1, &index, Wav("a.wav", "5 sine 440").c_str()), nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_NE(ExtAudioAddTrack(audio, -1, &index, Wav("b.wav", "5 square 300").c_str()), nullptr);
    EXPECT_NE(ExtAudioAddTrack(audio, -1, &index, Wav("c.wav", "5 sine 660").c_str()), nullptr);
    EXPECT_EQ(index, 2);
    // Removing b makes c track 2, so the move below names 2 and not 3. The order is then c, a.
    EXPECT_EQ(ExtAudioRemoveTrack(audio, 2), 1);
    EXPECT_EQ(ExtAudioMoveTrack(audio, 2, 1), 1);
    EXPECT_EQ(ExtAudioGetTrackCount(audio), 2);
    ExtAudioSetCDText(audio, 1);
    ExtAudioSetAlbumTitle(audio, u"Album");
    ExtAudioSetAlbumPerformer(audio, u"Band");
    // Titles go to the numbers as they stand after the move: track 1 is c.wav and track 2 is
    // a.wav.
    ExtAudioSetTrackTitle(audio, 1, u"Cee");
    ExtAudioSetTrackTitle(audio, 2, u"Ay");
    return audio;
  }

  std::vector<VORX_DEVICE_HANDLE> devices_;
};

TEST_F(ExtendedBurn, AnAudioCdWithMovedAndRemovedTracksKeepsItsOrderAndTexts) {
  SimulatedDrive drive("cd-r");
  CVorxAudioCompilation* audio = ThreeTracksReordered();
  // The second track's flag word lets it be copied; the first keeps its own.
  EXPECT_EQ(ExtAudioGetTrackFlags(audio, 1), 0);
  EXPECT_EQ(ExtAudioSetTrackFlags(audio, 2, 1), 1);
  EXPECT_EQ(ExtAudioGetTrackFlags(audio, 2), 1);
  // There is no track 3, so the setter refuses it. Track 0 in the next line does not exist either
  // and reads as 0.
  EXPECT_EQ(ExtAudioSetTrackFlags(audio, 3, 1), 0);
  EXPECT_EQ(ExtAudioGetTrackFlags(audio, 0), 0);
  ASSERT_EQ(BurnObject(drive, VORX_EXTENDED_AUDIO, audio, kAtOnce | VORX_BURN_CD_TEXT),
            VORX_BURN_OK)
      << log_;
  // Track 2 begins after the 2 seconds before track 1, its 5 seconds and another pause of 2
  // seconds, at 00:09:00. That is frame 9 * 75 = 675, or sector 675 - 150 = 525.
  ExpectRows(CdInfo(drive), {"CD-ROM Track List (1 - 2)", "  1: 00:02:00  000000 audio",
                             "  2: 00:09:00  000525 audio", "TITLE: Album", "PERFORMER: Band",
                             "Track  1:\n\tTITLE: Cee", "Track  2:\n\tTITLE: Ay"});
  const std::string cue = MustRun("cat " + Quote(drive.HostCueFile()));
  // TITLE must follow the TRACK line directly, which shows that track 1 has no FLAGS line. Track 2
  // must have one with DCP, the cue sheet's word for a permitted digital copy.
  EXPECT_TRUE(std::regex_search(cue, std::regex("TRACK 01 AUDIO\n +TITLE"))) << cue;
  EXPECT_TRUE(std::regex_search(cue, std::regex("TRACK 02 AUDIO\n +FLAGS DCP\n"))) << cue;
  const std::vector<std::string> tracks = Split(drive);
  ASSERT_EQ(tracks.size(), 2u);
  // The start is compared and not the whole, because Split begins track 2 at its INDEX 01 and so
  // leaves the pause before it at the end of track 1.
  EXPECT_TRUE(tracks[0].starts_with(Samples("c.wav")));
  EXPECT_TRUE(tracks[1].starts_with(Samples("a.wav")));
  ExtAudioFree(audio);
}

// A moved track lands where the table says; moving the last behind itself changes nothing.
TEST_F(ExtendedBurn, TracksMoveAsTheirNumbersSay) {
  CVorxAudioCompilation* audio = ExtAudioCreate();
  for (const char* name : {"1.wav", "2.wav", "3.wav"}) {
    // 4.5 seconds are 337.5 frames, a length that does not fill its last frame; the track counts
    // 337 below. Each title is its file name, given to the track just appended, whose number
    // equals the count.
    ExtAudioAddTrack(audio, -1, nullptr, Wav(name, "4.5 sine 500").c_str());
    ExtAudioSetTrackTitle(audio, ExtAudioGetTrackCount(audio), ConvertToWide(name).c_str());
  }
  // Spells the current order as the first characters of the titles, such as "231". GetAudioItem
  // counts from 0, hence track - 1.
  const auto order = [&] {
    std::string titles;
    for (int32_t track = 1; track <= ExtAudioGetTrackCount(audio); ++track) {
      titles += ToUtf8(audio->GetAudioItem(track - 1)->GetTrackTitle()).substr(0, 1);
    }
    return titles;
  };
  struct Move {
    int32_t from, to;
    const char* order;
  };
  // The target is the track before which the moved one goes, numbered as before the move, and -1
  // means the end. The moves build on each other: {1, -1} turns 123 into 231, {3, 1} brings track
  // 3, titled 1, back to the front, and {1, 3} puts 1 before 3 and gives 213.
  for (const Move move : {Move{1, 2, "123"}, Move{3, 3, "123"}, Move{3, -1, "123"},
                          Move{1, -1, "231"}, Move{3, 1, "123"}, Move{1, 3, "213"}}) {
    EXPECT_EQ(ExtAudioMoveTrack(audio, move.from, move.to), 1) << move.from << move.to;
    EXPECT_EQ(order(), move.order) << move.from << " to " << move.to;
  }
  EXPECT_EQ(ExtAudioMoveTrack(audio, 4, 1), 0);
  EXPECT_EQ(ExtAudioRemoveTrack(audio, 0), 0);
  // Pauses of 150 frames and a first track of 337 frames.
  EXPECT_EQ(ExtAudioSetTrackPause(audio, 1, 150), 1);
  EXPECT_EQ(ExtAudioSetTrackPause(audio, 2, 150), 1);
  EXPECT_EQ(ExtAudioGetTrackLength(audio, 1), 337);
  // The start counts from the beginning of the first pause and includes the track's own pause: 150
  // + 337 + 150 = 637.
  EXPECT_EQ(ExtAudioGetTrackStart(audio, 2), 150 + 337 + 150);
  EXPECT_EQ(ExtAudioSetTrackISRC(audio, 2, "USABC1234567"), 1);
  // Filled with another text first, so that the comparison proves the getter wrote the code and
  // its end.
  char isrc[kIsrcBufferSize] = "x";
  EXPECT_EQ(ExtAudioGetTrackISRC(audio, 2, isrc), 1);
  EXPECT_STREQ(isrc, "USABC1234567");
  EXPECT_EQ(ToUtf8(ExtAudioGetTrackTitle(audio, 1)).substr(0, 1), order().substr(0, 1));
  // Three tracks of 337 frames behind their pauses.
  EXPECT_EQ(ExtAudioGetTotalBlocks(audio), 3u * 337 + 150 + 150 + ExtAudioGetTrackPause(audio, 3));
  // An audio frame holds 2352 bytes. The count is widened before the multiplication, which would
  // otherwise be done in 32 bits.
  EXPECT_EQ(ExtAudioGetTotalSize(audio), uint64_t{ExtAudioGetTotalBlocks(audio)} * 2352);
  ExtAudioFree(audio);
}

// What a burn logs of the compilation before it starts, and the first pause it moves.
TEST_F(ExtendedBurn, PreparingABurnLogsTheSettings) {
  CVorxAudioCompilation* audio = ExtAudioCreate();
  // Without a first track there is no pause to move.
  EXPECT_EQ(audio->GetGeneratorLibraryName(nullptr, nullptr), u"kelgenerator.dll");
  ExtAudioAddTrack(audio, -1, nullptr, Wav("a.wav", "5 sine 440").c_str());
  ExtAudioAddTrack(audio, -1, nullptr, Wav("b.wav", "5 sine 660").c_str());
  ExtAudioSetTrackTitle(audio, 1, u"One");
  // A pause that is not accepted becomes 150 and is not cut to the nearest limit: 300 falls back
  // to 150 although 200 is kept. The last round leaves 150, which the report below shows.
  for (const auto& [given, kept] : {std::pair{100, 150}, {200, 200}, {300, 150}}) {
    ExtAudioSetTrackPause(audio, 1, given);
    // Each round starts with an empty list, so the report read after the loop belongs to the last
    // round.
    ERRClearErrors();
    EXPECT_EQ(audio->GetGeneratorLibraryName(nullptr, nullptr), u"kelgenerator.dll");
    EXPECT_EQ(ExtAudioGetTrackPause(audio, 1), kept) << given;
  }
  const std::string report = ToUtf8(GetLatestErrorDescription(true));
  // The total counts the pauses too: two tracks of 5 seconds and two pauses of 2 seconds make 14.
  ExpectRows(report, {"Audio document burn settings:", " Burn mode: TAO", " CD Text:   Off",
                      " Track 01: Length: 00:05.00, Pause frames: 150, Name: 'One'.",
                      " Track 02: Length: 00:05.00, Pause frames: 150", "Total size: 00:14.00"});
  ExtAudioFree(audio);

  CVorxDataCompilation* data = DataCompCreate();
  // The settings arrive as entries in the error list. It is cleared first and all its entries are
  // joined, so each returned text describes the compilation as it is at that call.
  const auto logged = [&] {
    ERRClearErrors();
    data->GetGeneratorLibraryName(nullptr, nullptr);
    std::string text;
    for (const auto& entry : ERRGetAllErrors()) text += ToUtf8(GetErrorDescription(entry, true));
    return text;
  };
  std::string iso = logged();
  ExpectRows(iso,
             {"Multisession status:\n====================", "ISO 9660 file system settings:",
              " File system:                                 ISO 9660 + Joliet",
              " File name length (ISO):                      Max. of 11 = 8 + 3 chars (Level 1)",
              "Volume labels:", "  Application:                                'VORX DISC",
              " \n Joliet volume label:", "Cache status:",
              " Cache files from disk or network:            no"});
  EXPECT_EQ(iso.find("Bootable status:"), std::string::npos);
  EXPECT_EQ(iso.find("UDF file system settings:"), std::string::npos);
  // Kind 1 is UDF alone, as the missing ISO 9660 section confirms below; kind 2 writes both, and
  // its report has the UDF label straight after the ISO 9660 texts.
  DataCompSetFileSystemKind(data, 1);
  DataCompSetBootable(data, 1);
  const std::string udf = logged();
  ExpectRows(udf, {"UDF file system settings:", "UDF volume label:", "Bootable status:",
                   " Boot locale:                                 English"});
  DataCompSetFileSystemKind(data, 2);
  ExpectRows(logged(), {"  Bibliographic file:                         ''\n \n UDF volume label:"});
  EXPECT_EQ(udf.find("ISO 9660 file system settings:"), std::string::npos);
  // Being bootable brings the boot section, but no emulation line as long as no emulation was
  // chosen.
  EXPECT_EQ(udf.find("Emulation type:"), std::string::npos);
  DataCompFree(data);
}

TEST_F(ExtendedBurn, ADataDiscBurnsTwiceFromOneObject) {
  SimulatedDrive drive("cd-r");
  CVorxDataCompilation* data = DataCompCreate();
  DataCompSetISOVolumeLabel(data, u"EXTENDED");
  EXPECT_EQ(DataCompSetISOText(data, VolumeText::Publisher, u"PUBLISHER"), 1);
  // A text number outside the known ones is refused and changes nothing that is read back here.
  EXPECT_EQ(DataCompSetISOText(data, VolumeText{8}, u"NONE"), 0);
  EXPECT_STREQ(DataCompGetISOText(data, VolumeText::Publisher), "PUBLISHER");
  DataCompSetJoliet(data, 1);
  CBaseIsoItemInfo* docs = DataCompAddDirectory(data, nullptr, u"docs", nullptr, 0, 0);
  ASSERT_NE(docs, nullptr);
  // Names in one folder are compared without regard to case, so DOCS collides with docs and no
  // item is made.
  EXPECT_EQ(DataCompAddDirectory(data, nullptr, u"DOCS", nullptr, 0, 0), nullptr);
  ASSERT_NE(DataCompAddFile(data, docs, source_.c_str()), nullptr);
  EXPECT_EQ(DataCompAddFile(data, docs, folder_.Path("missing.bin").c_str()), nullptr);
  // The failed call must not have created the file it was looking for.
  EXPECT_FALSE(Shell("test -e " + Quote(folder_.Host("missing.bin"))).ok());
  // Paths start at the root without a leading separator and use backslashes. The result is the
  // same item as the folder's first child, not a copy.
  EXPECT_EQ(DataCompFindItem(data, u"docs\\data.bin", 0), DataItemGetFirstChild(data, docs));
  // A path longer than 1000 characters finds nothing and must do no harm.
  EXPECT_EQ(DataCompFindItem(data, std::u16string(1100, u'a').c_str(), 0), nullptr);

  ASSERT_EQ(BurnObject(drive, VORX_EXTENDED_DATA, data), VORX_BURN_OK) << log_;
  ExpectDataIn(drive.HostFile(), "docs/data.bin");
  ExpectRows(MustRun("xorriso -indev " + Quote(drive.HostFile()) + " -pvd_info 2>&1"),
             {"Volume Id    : EXTENDED", "Publisher Id : PUBLISHER"});

  // The progress of the first burn is gone; the second reports to the caller's object.
  drive.Insert("cd-r");
  // This burn passes no progress pointer of its own, so the object set on the compilation is the
  // one in use. The compilation is freed before it and never outlives it.
  CVorxExtendedProgress* progress = CreateExtendedProgress();
  DataCompSetProgress(data, progress);
  ASSERT_EQ(BurnObject(drive, VORX_EXTENDED_DATA, data, kAtOnce, /*with_record=*/false),
            VORX_BURN_OK)
      << log_;
  ExpectDataIn(drive.HostFile(), "docs/data.bin");
  DataCompFree(data);
  ExtendedProgressRelease(progress);
}

// NotePhase receives the phase and nothing else, so what it hears is collected in this variable
// outside the fixture. It must be cleared before each run that is judged.
std::vector<int32_t> reported_phases;
void NotePhase(int32_t phase) { reported_phases.push_back(phase); }

// The caller's progress object hears of the naming and the gathering of the files; a disc of UDF
// alone is written in the data mode that its medium takes.
TEST_F(ExtendedBurn, ADataDiscTellsItsPreparationAndTakesItsMediumsMode) {
  CVorxExtendedProgress* progress = CreateExtendedProgress();
  progress->SetPhaseCallback(NotePhase);
  SimulatedDrive drive("cd-r");
  // Burns one file as UDF and returns the data mode afterwards with a copy of the phases, which
  // the next run's clearing does not touch. mode_before is the opposite of the mode expected, so a
  // pass means that the burn changed it: 1 becomes 0 on the CD, 0 becomes 1 on the DVD.
  const auto phases_of = [&](const char* medium, uint32_t media, int32_t mode_before) {
    drive.Insert(medium);
    CVorxDataCompilation* data = DataCompCreate();
    DataCompSetMediumType(data, media);
    DataCompSetProgress(data, progress);
    DataCompSetFileSystemKind(data, 1);
    DataCompSetDataMode(data, mode_before);
    EXPECT_NE(DataCompAddFile(data, nullptr, source_.c_str()), nullptr);
    reported_phases.clear();
    EXPECT_EQ(BurnObject(drive, VORX_EXTENDED_DATA, data, VORX_BURN_WRITE, /*with_record=*/false),
              VORX_BURN_OK)
        << TakeText(VorxGetErrorLog());
    // Read after the burn, which writes the chosen mode back into the object, and before the
    // object is freed.
    const int32_t mode = DataCompGetDataMode(data);
    DataCompFree(data);
    return std::pair{mode, reported_phases};
  };
  const auto [cd_mode, cd_phases] = phases_of("cd-r", VORX_MEDIA_CD, 1);
  EXPECT_EQ(cd_mode, 0) << "Mode 2/XA on a CD";
  const auto [dvd_mode, dvd_phases] = phases_of("dvd+r", VORX_MEDIA_DVD_ANY, 0);
  EXPECT_EQ(dvd_mode, 1) << "Mode 1 on a DVD";
  for (const auto& phases : {cd_phases, dvd_phases}) {
    // Gathering has to occur somewhere, while naming also has to come before writing.
    const auto gathering = std::ranges::find(phases, ToNumber(InterfacePhase::GatheringFiles));
    const auto naming = std::ranges::find(phases, ToNumber(InterfacePhase::NamingItems));
    ASSERT_NE(gathering, phases.end());
    ASSERT_NE(naming, phases.end());
    EXPECT_LT(naming, std::ranges::find(phases, ToNumber(InterfacePhase::Writing)));
  }

  // A stopped burn is told nothing more.
  CVorxDataCompilation* data = DataCompCreate();
  DataCompSetProgress(data, progress);
  data->SetProgress(progress);
  progress->SetAbortFlag(true);
  reported_phases.clear();
  data->ReportPreparation(InterfacePhase::NamingItems);
  EXPECT_TRUE(reported_phases.empty());
  DataCompFree(data);
  ExtendedProgressRelease(progress);
}

// A bridge disc of ISO 9660 and UDF, whose file was moved and whose emptied folder was removed.
TEST_F(ExtendedBurn, AMovedFileIsBurnedWhereItWasMoved) {
  SimulatedDrive drive("cd-r");
  CVorxDataCompilation* data = DataCompCreate();
  DataCompSetFileSystemKind(data, 2);
  CBaseIsoItemInfo* from = DataCompAddDirectory(data, nullptr, u"from", nullptr, 0, 0);
  CBaseIsoItemInfo* to = DataCompAddDirectory(data, nullptr, u"to", nullptr, 0, 0);
  CBaseIsoItemInfo* file = DataCompAddFile(data, from, source_.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(DataCompMoveItem(data, file, from, 0, 0), 0);  // its own parent
  EXPECT_EQ(DataCompMoveItem(data, from, from, 0, 0), 0);  // itself
  // The same refusal holds with the first flag set.
  EXPECT_EQ(DataCompMoveItem(data, to, to, 1, 0), 0);
  ASSERT_EQ(DataCompMoveItem(data, file, to, 0, 0), 1);
  EXPECT_EQ(DataItemGetParent(data, file), to);
  // Each remove function refuses items of the other type. The folder goes in the third call, after
  // the move has emptied it, and from must not be used from then on.
  EXPECT_EQ(DataCompRemoveFile(data, from), 0);
  EXPECT_EQ(DataCompRemoveDirectory(data, file), 0);
  ASSERT_EQ(DataCompRemoveDirectory(data, from), 1);
  // The text belongs to the caller and is released with free, so it is copied first.
  const auto path = [&](CBaseIsoItemInfo* item) {
    char16_t* text = DataItemGetFullPath(data, item, 0);
    const std::string copy = ToUtf8(text);
    std::free(text);
    return copy;
  };
  // A null path finds the root, whose own path is a slash, while the items below it are written
  // with backslashes.
  EXPECT_EQ(path(DataCompFindItem(data, nullptr, 0)), "/");
  EXPECT_EQ(path(file), "\\to\\data.bin");
  EXPECT_EQ(DataCompFindChild(data, to, u"DATA.BIN", 0), file);

  EXPECT_EQ(DataCompCountFiles(data), 1u);
  // The root is not counted, and neither is the removed folder.
  EXPECT_EQ(DataCompCountDirectories(data), 1u);
  EXPECT_EQ(DataCompGetRoundedDataSize(data), uint64_t{kFileBlocks} * 2048);
  // Taken before the burn, as a caller would, and compared afterwards with the blocks in the
  // drive's file. It may exceed them by fewer than 1000 but must not fall short.
  const uint32_t estimate = DataCompEstimateSizeInBlocks(data);
  ASSERT_EQ(BurnObject(drive, VORX_EXTENDED_DATA, data), VORX_BURN_OK) << log_;
  ExpectDataIn(drive.HostFile(), "to/data.bin");
  // The estimate holds what was written.
  const uint64_t written = std::stoull(MustRun("stat -c %s " + Quote(drive.HostFile()))) / 2048;
  EXPECT_GE(estimate, written);
  EXPECT_LT(estimate, written + 1000);
  EXPECT_EQ(MustRun("xorriso -indev " + Quote(drive.HostFile()) + " -find / -type d 2>/dev/null"),
            "'/'\n'/to'\n");
  DataCompFree(data);
}

TEST_F(ExtendedBurn, AMixedModeCdHoldsTheDataTrackThenTheAudio) {
  SimulatedDrive drive("cd-r");
  CVorxDataCompilation* data = DataCompCreate();
  DataCompAddFile(data, nullptr, source_.c_str());
  CVorxAudioCompilation* audio = ExtAudioCreate();
  ExtAudioAddTrack(audio, 1, nullptr, Wav("a.wav", "5 sine 440").c_str());
  CVorxMixedModeCompilation* mixed = ExtMixedModeCreate();
  // Both parts are required; with one missing the call returns 0.
  EXPECT_EQ(ExtMixedModeSetParts(mixed, data, nullptr), 0);
  ASSERT_EQ(ExtMixedModeSetParts(mixed, data, audio), 1);
  ASSERT_EQ(BurnObject(drive, VORX_EXTENDED_MIXED_MODE, mixed), VORX_BURN_OK) << log_;
  ExpectRows(CdInfo(drive), {"CD-ROM Track List (1 - 2)", "  1: 00:02:00  000000 data", "audio"});
  const std::vector<std::string> tracks = Split(drive);
  ASSERT_EQ(tracks.size(), 2u);
  folder_.Write("track1.iso", tracks[0]);
  // bchunk reduces the data track to its user data, so it can be checked like a plain image.
  ExpectDataIn(folder_.Host("track1.iso"));
  EXPECT_TRUE(tracks[1].starts_with(Samples("a.wav")));
  // The mixed-mode object does not own its parts, which are freed separately after it.
  ExtMixedModeFree(mixed);
  ExtAudioFree(audio);
  DataCompFree(data);
}

TEST_F(ExtendedBurn, ACueSheetBurnsAsItLaysOutItsTracks) {
  SimulatedDrive drive("cd-r");
  MustRun("sox -n -r 44100 -c 2 -b 16 -t raw " + Quote(folder_.Host("a.raw")) +
          " synth 10 sine 440");
  // The binary file holds 300 raw data sectors and then the samples. At 75 frames a second 300
  // frames are 4 seconds, which is why track 2 has INDEX 01 at 00:04:00 in the sheet.
  folder_.Write("disc.bin", RawMode1(300) + folder_.Read("a.raw"));
  const std::u16string sheet = folder_.Write("disc.CUE",
                                             "FILE \"disc.bin\" BINARY\n"
                                             "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                                             "  TRACK 02 AUDIO\n    PREGAP 00:02:00\n"
                                             "    INDEX 01 00:04:00\n");
  // A cue sheet is not accepted as a plain image, and a name that is nothing but the extension
  // gives no cue sheet.
  EXPECT_EQ(ExtImageCreate(sheet.c_str(), VORX_MEDIA_NONE), nullptr);
  EXPECT_EQ(ExtCueSheetCreate(u".cue"), nullptr);
  CVorxCueSheetCompilation* cue = ExtCueSheetCreate(sheet.c_str());
  ASSERT_NE(cue, nullptr) << Errors();
  ASSERT_EQ(BurnObject(drive, VORX_EXTENDED_CUE_SHEET, cue), VORX_BURN_OK) << log_;
  // PREGAP adds 2 seconds that are not in the file, so track 2 starts at 2 + 4 + 2 = 8 seconds on
  // the disc, sector 600 - 150 = 450.
  ExpectRows(CdInfo(drive), {"CD-ROM Track List (1 - 2)", "  1: 00:02:00  000000 data",
                             "  2: 00:08:00  000450 audio"});
  const std::vector<std::string> tracks = Split(drive);
  ASSERT_EQ(tracks.size(), 2u);
  // RawMode1 wraps the bytes of this seed in sectors, so the same seed gives the expected user
  // data. Full equality also fixes the length of the track.
  EXPECT_EQ(tracks[0], RandomBytes(300 * kUserData, kRawMode1Seed));
  ExtCueSheetFree(cue);
}

TEST_F(ExtendedBurn, AnIsoImageBurnsAsItsOwnDataTrack) {
  SimulatedDrive drive("cd-r");
  MustRun("xorriso -as mkisofs -quiet -o " + Quote(folder_.Host("plain.iso")) + " " +
          Quote(folder_.Host("data.bin")));
  CVorxImageCompilation* image = ExtImageCreate(folder_.Path("plain.iso").c_str(), VORX_MEDIA_CD);
  ASSERT_NE(image, nullptr) << Errors();
  EXPECT_EQ(ExtImageHasDataTrack(image), 1);
  // A plain image is never left open, whatever the caller's word.
  ExtImageSetFixation(image, 1);
  EXPECT_EQ(ExtImageGetFixation(image), 1);
  ASSERT_EQ(BurnObject(drive, VORX_EXTENDED_IMAGE, image), VORX_BURN_OK) << log_;
  ExpectDataIn(drive.HostFile());
  ExtImageFree(image);
  EXPECT_EQ(ExtImageCreate(folder_.Path("none.iso").c_str(), VORX_MEDIA_NONE), nullptr);
}

TEST_F(ExtendedBurn, AnAudioCdIsCopiedOnTheFly) {
  SimulatedDrive source("cd-r");
  SimulatedDrive target("cd-r");
  CVorxAudioCompilation* audio = ThreeTracksReordered();
  // The disc stays in the drive to be copied.
  ASSERT_EQ(BurnObject(source, VORX_EXTENDED_AUDIO, audio, kAtOnce | VORX_BURN_NO_EJECT),
            VORX_BURN_OK)
      << log_;
  ExtAudioFree(audio);

  CVorxCopyCompilation* copy = ExtCopyCreate();
  ASSERT_EQ(ExtCopySetSourceDevice(copy, Open(source)), 1);
  // Copying on the fly is the default of a new object.
  EXPECT_EQ(ExtCopyGetOnTheFly(copy), 1);
  // Two tracks of 5 seconds after their pauses end at 900; the first pause begins at -150.
  EXPECT_EQ(ExtCopyGetTotalBlocks(copy), 1050);
  EXPECT_FALSE(source.State().tray_open);
  // The source drive opens its tray as the burn lets it go.
  EXPECT_EQ(ExtCopySetKeepProperty(copy, 1), 1);
  ASSERT_EQ(BurnObject(target, VORX_EXTENDED_COPY, copy), VORX_BURN_OK) << log_;
  EXPECT_TRUE(source.State().tray_open);
  source.CloseTray();
  ExpectRows(CdInfo(target), {"CD-ROM Track List (1 - 2)", "  2: 00:09:00  000525 audio"});
  // A mismatch under EXPECT_EQ would print the samples of both discs. Either side may be split
  // first, since each call clears the other's files and returns its tracks as strings.
  EXPECT_TRUE(Split(target) == Split(source));
  ExtCopyFree(copy);
}

// A data track of 400 blocks and its pause; no count without a written disc in the drive.
TEST_F(ExtendedBurn, ACopyCountsTheBlocksOfTheDiscInItsSourceDrive) {
  // One handle serves the whole test while the disc changes, so the count has to follow the
  // medium: -1 with no source set, 550 with the written disc, then -1 for the blank one and for
  // the empty drive.
  SimulatedDrive source("cd-rom", RandomBytes(400 * kUserData, 3));
  CVorxCopyCompilation* copy = ExtCopyCreate();
  EXPECT_EQ(ExtCopyGetTotalBlocks(copy), -1);
  ASSERT_EQ(ExtCopySetSourceDevice(copy, Open(source)), 1);
  EXPECT_EQ(ExtCopyGetTotalBlocks(copy), 150 + 400);
  source.Insert("cd-r");
  EXPECT_EQ(ExtCopyGetTotalBlocks(copy), -1);
  source.TakeOut();
  EXPECT_EQ(ExtCopyGetTotalBlocks(copy), -1);
  EXPECT_TRUE(source.State().tray_open);
  ExtCopyFree(copy);
}

TEST_F(ExtendedBurn, AnUnknownKindOrANullRecordIsRefused) {
  SimulatedDrive drive("cd-r");
  // A plain number stands in for the compilation: an unknown kind has to be refused before the
  // pointer is used as an object.
  int32_t object = 0;
  EXPECT_EQ(BurnObject(drive, 6, &object), VORX_BURN_FAILED);
  EXPECT_NE(TakeText(VorxGetErrorLog()).find("No correct compilation"), std::string::npos);
  EXPECT_EQ(BurnObject(drive, VORX_EXTENDED_AUDIO, nullptr), VORX_BURN_FAILED);
  // A null record is reported differently from a null object inside a record: the result is
  // VORX_BURN_INVALID_DRIVE, with error 2010 in the list.
  EXPECT_EQ(VorxBurn(Open(drive), VORX_FORMAT_EXTENDED, nullptr, kAtOnce, 0, &progress_),
            VORX_BURN_INVALID_DRIVE);
  EXPECT_NE(Errors().find("Error #2010"), std::string::npos) << Errors();
}

// The result for a null object is mostly 0 or null, but not everywhere: block counts of a copy
// give -1, on the fly reads 1 and the multisession type 2. A change to these values is visible to
// callers.
TEST(ExtendedObjects, FlatFunctionsOfANullObjectDoNothing) {
  EXPECT_EQ(ExtAudioSetCDText(nullptr, 1), 0);
  EXPECT_EQ(ExtAudioGetCDText(nullptr), 0);
  EXPECT_EQ(ExtAudioSetAlbumTitle(nullptr, u"t"), 0);
  EXPECT_EQ(ExtAudioGetAlbumTitle(nullptr), nullptr);
  EXPECT_EQ(ExtAudioGetAlbumExtraText(nullptr), nullptr);
  // The index is written even when the call fails, so the 5 must turn into -1.
  int32_t index = 5;
  EXPECT_EQ(ExtAudioAddTrack(nullptr, 1, &index, u"a.wav"), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(ExtAudioRemoveTrack(nullptr, 1), 0);
  EXPECT_EQ(ExtAudioMoveTrack(nullptr, 1, 2), 0);
  EXPECT_EQ(ExtAudioGetTrackStart(nullptr, 1), 0);
  EXPECT_EQ(ExtAudioGetTrackCount(nullptr), 0);
  EXPECT_EQ(ExtMixedModeSetParts(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ExtMixedModeGetFlag(nullptr), 0);
  EXPECT_EQ(ExtImageHasDataTrack(nullptr), 0);
  EXPECT_EQ(ExtImageIsValid(nullptr), 0);
  EXPECT_EQ(ExtCopyGetOnTheFly(nullptr), 1);
  EXPECT_EQ(ExtCopyGetTotalBlocks(nullptr), -1);
  EXPECT_EQ(ExtAudioSetTrackFlags(nullptr, 1, 1), 0);
  EXPECT_EQ(ExtAudioGetTrackFlags(nullptr, 1), 0);
  EXPECT_EQ(ExtMixedModeSetDataOption(nullptr, 1), 0);
  EXPECT_EQ(ExtCopySetSourceDevice(nullptr, nullptr), 0);
  EXPECT_EQ(ExtCopyGetMediumType(nullptr), 0u);
  EXPECT_EQ(ExtCopySetReadOption(nullptr, 1, 1), 0);
  EXPECT_EQ(ExtCueSheetCreate(nullptr), nullptr);
  EXPECT_EQ(ExtAudioGetTrackTitle(nullptr, 1), nullptr);
  EXPECT_EQ(ExtAudioGetTrackISRC(nullptr, 1, nullptr), 0);
  EXPECT_EQ(ExtAudioGetTotalBlocks(nullptr), 0u);
  EXPECT_EQ(ExtMixedModeGetTotalSize(nullptr), 0u);
  EXPECT_EQ(ExtCopySetEngineWord3(nullptr, 1), 0);
  EXPECT_EQ(DataCompSetDate(nullptr, VolumeDate::Creation, 1, 0), 0);
  EXPECT_EQ(DataCompSetMultisessionParam(nullptr, 1, 1), 0);
  EXPECT_EQ(DataCompGetPreviousSessionSize(nullptr), 0u);
  EXPECT_EQ(DataCompCanAppend(nullptr), 0);
  EXPECT_EQ(DataCompAddFile(nullptr, nullptr, u"a"), nullptr);
  EXPECT_EQ(DataCompFindItem(nullptr, u"a", 0), nullptr);
  EXPECT_EQ(DataItemGetFirstChild(nullptr, nullptr), nullptr);
  EXPECT_EQ(DataCompGetISOVolumeLabel(nullptr), nullptr);
  EXPECT_EQ(DataCompGetJolietText(nullptr, VolumeText::System), nullptr);
  EXPECT_EQ(GetClientMediumType(nullptr), 0u);
  EXPECT_EQ(GetCompilationMultisessionType(nullptr), 2);
  EXPECT_EQ(DataCompGetBootLogicalDrive(nullptr), 0);
  EXPECT_EQ(DataCompEstimateSizeInBlocks(nullptr), 0u);
  EXPECT_EQ(DataCompCountFiles(nullptr), 0u);
  ExtAudioFree(nullptr);
  ExtCopyFree(nullptr);
  DataCompFree(nullptr);
}

// The interface's numbers and the engine's, both ways.
TEST(ExtendedObjects, OptionsReadBackInTheInterfacesNumbers) {
  CVorxDataCompilation* data = DataCompCreate();
  struct Case {
    int32_t (*set)(CVorxDataCompilation*, int32_t);
    int32_t (*get)(const CVorxDataCompilation*);
    int32_t given, read;
  };
  // The rows share one object and run in order, so a refused value shows what the row before it
  // left: ISO level 2 still reads 1. Others fall back instead, such as UDF revision 9, which reads
  // 0 after 3.
  const Case cases[] = {
      {DataCompSetUDFRevision, DataCompGetUDFRevision, 2, 2},
      {DataCompSetUDFRevision, DataCompGetUDFRevision, 3, 3},
      {DataCompSetUDFRevision, DataCompGetUDFRevision, 9, 0},
      {DataCompSetUDFMode, DataCompGetUDFMode, 2, 2},
      {DataCompSetUDFMode, DataCompGetUDFMode, 5, 0},
      {DataCompSetBootImageInputType, DataCompGetBootImageInputType, 2, 2},
      {DataCompSetBootImageInputType, DataCompGetBootImageInputType, 3, 3},
      {DataCompSetBootImageInputType, DataCompGetBootImageInputType, 4, 0},
      {DataCompSetEmulationType, DataCompGetEmulationType, 4, 4},
      {DataCompSetEmulationType, DataCompGetEmulationType, 5, 0},
      {DataCompSetISOLevel, DataCompGetISOLevel, 1, 1},
      {DataCompSetISOLevel, DataCompGetISOLevel, 2, 1},  // changes nothing
      {DataCompSetISOCharacterSet, DataCompGetISOCharacterSet, 2, 2},
      {DataCompSetISOCharacterSet, DataCompGetISOCharacterSet, 3, 2},
      {DataCompSetDataMode, DataCompGetDataMode, 0, 0},
      {DataCompSetDataMode, DataCompGetDataMode, 5, 1},
  };
  for (const Case& c : cases) {
    c.set(data, c.given);
    EXPECT_EQ(c.get(data), c.read) << c.given;
  }
  EXPECT_EQ(DataCompSetISO9660_1999(data, 1), 1);
  EXPECT_EQ(DataCompHasLongNames(data), 1);
  DataCompFree(data);
}

TEST(ExtendedObjects, SettersKeepWhatTheyWereGiven) {
  CVorxCopyCompilation* copy = ExtCopyCreate();
  EXPECT_EQ(ExtCopySetEngineValue(copy, 300), 1);
  // Values above 255 are capped and not cut to their low byte, which would give 44 for 300.
  EXPECT_EQ(ExtCopyGetEngineValue(copy), 255);
  EXPECT_EQ(ExtCopySetEngineMode(copy, 1), 1);
  EXPECT_EQ(ExtCopyGetEngineMode(copy), 1);
  EXPECT_EQ(ExtCopySetEngineWord3(copy, 9), 1);
  EXPECT_EQ(ExtCopyGetEngineWord3(copy), 9);
  // Option 9 is the highest number accepted; 10 is refused below.
  EXPECT_EQ(ExtCopySetReadOption(copy, 9, 4), 1);
  EXPECT_EQ(ExtCopyGetReadOption(copy, 9), 4);
  EXPECT_EQ(ExtCopySetReadOption(copy, 10, 4), 0);
  ExtCopyFree(copy);

  CVorxDataCompilation* data = DataCompCreate();
  // -1 stands for a logical drive that was never set.
  EXPECT_EQ(DataCompGetBootLogicalDrive(data), -1);
  EXPECT_EQ(DataCompEstimateSizeInBlocks(data), 300u);  // of an empty disc
  DataCompSetBootLogicalDrive(data, 3);
  EXPECT_EQ(DataCompGetBootLogicalDrive(data), 3);
  // Types above 2 read back as 2, the same value that a null object reports.
  for (const auto& [set, read] : {std::pair{0, 0}, {1, 1}, {2, 2}, {7, 2}}) {
    DataCompSetMultisessionType(data, set);
    EXPECT_EQ(GetCompilationMultisessionType(data), read) << set;
  }

  // A mixed-mode compilation hands a data option that is not 0 to its data part.
  CVorxMixedModeCompilation* mixed = ExtMixedModeCreate();
  CVorxAudioCompilation* audio = ExtAudioCreate();
  // The call succeeds without parts, but the 5 is not kept for later: the data part added next
  // still reads 0.
  EXPECT_EQ(ExtMixedModeSetDataOption(mixed, 5), 1);  // no part yet
  ExtMixedModeSetParts(mixed, data, audio);
  EXPECT_EQ(data->GetDataOption(), 0);
  EXPECT_EQ(ExtMixedModeSetDataOption(mixed, 6), 1);
  // 0 is refused and never reaches the data part, which keeps the 6.
  EXPECT_EQ(ExtMixedModeSetDataOption(mixed, 0), 0);
  EXPECT_EQ(data->GetDataOption(), 6);
  ExtMixedModeFree(mixed);
  ExtAudioFree(audio);
  DataCompFree(data);
}

}  // namespace
}  // namespace vorx::test
