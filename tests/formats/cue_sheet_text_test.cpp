#include <gtest/gtest.h>

#include "formats/cue/cue_sheet_text.h"

namespace vorx::cue {
namespace {

TEST(CueTime, ReadsMinutesSecondsAndFramesWithinTheirRanges) {
  struct Case {
    const char* text;
    std::optional<uint32_t> frames;
  };
  const Case cases[] = {
      {"00:00:00", 0u},
      {"99:59:74", 449999u},
      {" 01 : 02 : 03 ", 4653u},
      {"00:00:75", {}},
      {"00:60:00", {}},
      {"100:00:00", {}},
      {"00:00", {}},
      {"00::00", {}},
      {"-1:00:00", {}},
      {"00:00:00:00", {}},
      {"0x1:00:00", {}},
      {"00000000000000000001:00:00", 4500u},
      {"99999999999:00:00", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCueTime(c.text), c.frames) << c.text;
}

TEST(CueSheetText, ReadsTheTracksAndTheAlbumOfASheet) {
  const auto sheet = ParseCueSheetText(
      "REM made by hand\n"
      "CATALOG 0123456789012\n"
      "title \"Album\"\n"
      "PERFORMER Band\n"
      "CDTEXTFILE \"disc.cdt\"\n"
      "FILE \"My Disc.bin\" binary\n"
      "  TRACK 01 MODE1/2352\n"
      "    INDEX 01 00:00:00\n"
      "  track 02 AUDIO\n"
      "    TITLE \"Two\"\n"
      "    FLAGS DCP\n"
      "    FLAGS 4CH PRE SCMS\n"
      "    ISRC \"USXYZ2600001\"\n"
      "    PREGAP 00:02:00\n"
      "    INDEX 02 00:14:10\n"
      "    INDEX 01 00:12:00\n"
      "    INDEX 00 00:10:00\n"
      "    POSTGAP 00:01:00\n");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title, "Album");
  EXPECT_EQ(sheet->performer, "Band");
  EXPECT_EQ(sheet->cd_text_file, "disc.cdt");
  ASSERT_EQ(sheet->files.size(), 1u);
  EXPECT_EQ(sheet->files[0].path, "My Disc.bin");
  EXPECT_EQ(sheet->files[0].type, FileType::Binary);
  ASSERT_EQ(sheet->tracks.size(), 2u);

  const TrackBlock& first = sheet->tracks[0];
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.mode, TRM_DATA_RAW_MODE1);
  EXPECT_EQ(first.opens_file, 0u);
  EXPECT_EQ(first.pregap, kFirstTrackPause);

  const TrackBlock& second = sheet->tracks[1];
  EXPECT_EQ(second.mode, TRM_AUDIO_NOPRE);
  EXPECT_FALSE(second.opens_file);
  EXPECT_EQ(second.title, "Two");
  // The later FLAGS line replaces the earlier; ISRC keeps its quotes.
  EXPECT_EQ(second.flags,
            track_flag::kFourChannels | track_flag::kPreEmphasis | track_flag::kSerialCopy);
  EXPECT_EQ(second.isrc, "\"USXYZ2600001\"");
  EXPECT_EQ(second.pregap, 150u);
  EXPECT_EQ(second.postgap, 75u);
  ASSERT_EQ(second.indexes.size(), 3u);
  EXPECT_EQ(second.indexes[0].number, 0);
  EXPECT_EQ(second.indexes[0].frames, 750u);
  EXPECT_EQ(second.indexes[2].number, 2);
  EXPECT_EQ(second.indexes[2].file, 0u);
}

TEST(CueSheetText, CutsOneFileIntoBlocksAtEachTrackAndEachLaterFile) {
  const auto sheet = ParseCueSheetText(
      "FILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 1 0:0:0\nTRACK 2 AUDIO\nINDEX 1 1:0:0\n"
      "TRACK 3 AUDIO\nINDEX 1 2:0:0\nFILE b.wav WAVE\nTRACK 4 AUDIO\nINDEX 1 0:0:0\nFILE c.mp3 "
      "mp3");
  // The last FILE line opens a block of its own, which has no TRACK.
  EXPECT_FALSE(sheet);
  const auto fixed = ParseCueSheetText(
      "FILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 1 0:0:0\nTRACK 2 AUDIO\nINDEX 1 1:0:0\n"
      "TRACK 3 AUDIO\nINDEX 1 2:0:0\nFILE b.wav WAVE\nTRACK 4 AUDIO\nINDEX 1 0:0:0\n");
  ASSERT_TRUE(fixed);
  ASSERT_EQ(fixed->tracks.size(), 4u);
  EXPECT_EQ(fixed->tracks[0].opens_file, 0u);
  EXPECT_FALSE(fixed->tracks[1].opens_file);
  EXPECT_FALSE(fixed->tracks[2].opens_file);
  EXPECT_EQ(fixed->tracks[3].opens_file, 1u);
  EXPECT_EQ(fixed->files[1].type, FileType::Wave);
}

// Discs extracted with their pauses at the end of the previous file: the INDEX 01 in the new file
// is the open track's, not the next one's.
TEST(CueSheetText, AFileBetweenIndex0AndIndex1ContinuesTheTrack) {
  const auto sheet = ParseCueSheetText(
      "FILE \"1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    INDEX 00 03:58:00\n"
      "FILE \"2.wav\" WAVE\n    INDEX 01 00:00:00\n"
      "  TRACK 03 AUDIO\n    INDEX 01 02:00:00\n");
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->tracks.size(), 3u);
  const TrackBlock& second = sheet->tracks[1];
  EXPECT_FALSE(second.opens_file);
  ASSERT_EQ(second.indexes.size(), 2u);
  EXPECT_EQ(second.indexes[0].file, 0u);
  EXPECT_EQ(second.indexes[1].file, 1u);
  EXPECT_FALSE(sheet->tracks[2].opens_file);
  EXPECT_EQ(sheet->tracks[2].indexes[0].file, 1u);

  // After INDEX 01, or without INDEX 00, a FILE line begins the next block as before.
  const auto later = ParseCueSheetText(
      "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 0:0:0\nINDEX 01 0:2:0\n"
      "FILE b.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 0:0:0\n");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->tracks[1].opens_file, 1u);
}

TEST(CueSheetText, RefusesWhatIsNotInItsGrammar) {
  const char* const kTrack = "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  const std::string sheets[] = {
      "FILE a.bin BINARY\nTRACK 01 audio\n",                     // mode words are upper case
      "FILE a.bin BINARY\nTRACK 01 MODE1/2336\n",                // no such mode
      "FILE a.bin BINARY\nTRACK A1 AUDIO\n",                     // number
      "FILE a.bin BINARY\nTRACK 01\n",                           // no mode
      "FILE My Disc.bin BINARY\nTRACK 01 AUDIO\n",               // a blank needs quotes
      "FILE \"a.bin BINARY\nTRACK 01 AUDIO\n",                   // no closing quote
      "FILE \"\" BINARY\nTRACK 01 AUDIO\n",                      // empty path
      "FILE a.bin RAW\nTRACK 01 AUDIO\n",                        // file type
      std::string(kTrack) + "INDEX 100 00:00:00\n",              // the 101st index
      std::string(kTrack) + "INDEX 02 00:00:75\n",               // frames
      std::string(kTrack) + "PREGAP 00:60:00\n",                 // seconds
      std::string(kTrack) + "FLAGS DCP COPY\n",                  // flag
      std::string(kTrack) + "CATALOG 0123456789012\n",           // only before the tracks
      std::string(kTrack) + "CDTEXTFILE a.cdt\n",                // only before the tracks
      std::string(kTrack) + "ISRC\n",                            // empty
      std::string(kTrack) + "TITLE\n",                           // empty
      std::string(kTrack) + "ARRANGER x\n",                      // unknown command
      "WHATEVER\n" + std::string(kTrack),                        // unknown command
      "FILE a.bin BINARY\nFILE b.bin BINARY\nTRACK 01 AUDIO\n",  // a block without TRACK
  };
  for (const std::string& sheet : sheets) EXPECT_FALSE(ParseCueSheetText(sheet)) << sheet;
}

TEST(CueSheetText, AcceptsTheBoundsOfItsWords) {
  const std::string kTrack = "FILE a.bin MOTOROLA\nTRACK 01 CDG\nINDEX 01 00:00:00\n";
  const auto sheet = ParseCueSheetText(kTrack + "INDEX 99 99:59:74\n\n   \nREM\nPREGAP 0:0:0\n");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->files[0].type, FileType::Motorola);
  EXPECT_EQ(sheet->tracks[0].mode, TRM_AUDIO_ULTRARAW96);
  EXPECT_EQ(sheet->tracks[0].indexes.back().frames, 449999u);
  // Track 1 always gets its standard pause, also after a PREGAP of 0.
  EXPECT_EQ(sheet->tracks[0].pregap, kFirstTrackPause);
}

TEST(CueSheetText, ReadsALongLineAsSeveral) {
  // A TITLE of 2000 characters: its second part is a line of its own, whose first word is no
  // command.
  const std::string title(2000, 'x');
  EXPECT_FALSE(ParseCueSheetText("TITLE " + title + "\nFILE a.bin BINARY\nTRACK 01 AUDIO\n"));
  EXPECT_TRUE(ParseCueSheetText("TITLE " + std::string(1000, 'x') +
                                "\nFILE a.bin BINARY\nTRACK 01 AUDIO\n"));
}

TEST(CuePath, IsRootedFromASeparatorOrADrive) {
  EXPECT_TRUE(IsRootedCuePath("\\disc\\a.bin"));
  EXPECT_TRUE(IsRootedCuePath("/disc/a.bin"));
  EXPECT_TRUE(IsRootedCuePath("C:a.bin"));
  EXPECT_FALSE(IsRootedCuePath("..\\a.bin"));
  EXPECT_FALSE(IsRootedCuePath("a.bin"));
}

}  // namespace
}  // namespace vorx::cue
