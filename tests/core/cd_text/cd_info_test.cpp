/*
 * Writes the library's CD-Text packs beside a silent disc image and lets two programs from outside
 * the library judge them. Judge builds the packs, the image, the cue sheet and a Python script in
 * one folder, then runs cd-info and the script there. The script has its own CRC and decoding, so
 * a mistake that the library's writer and parser share would still show. The tests compare what
 * both programs print with the source texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/cd_text/cd_text_info.h"
#include "core/cd_text/cd_text_packs.h"
#include "core/cd_text/multibyte_cd_text_info.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_assertions.h"

namespace vorx::test {
namespace {

// One frame of CD audio: 44,100 samples a second at 4 bytes each, over 75 frames a second.
constexpr size_t kAudioSectorSize = 2352;
// 300 frames are 4 seconds, which is where the cue sheet starts track 2 (00:04:00). The two must
// change together.
constexpr size_t kTrackSectors = 300;

// A disc of two silent tracks whose cue sheet names the packs, as an outside reader sees it.
struct Judged {
  std::string cd_info;
  std::string japanese;  // the texts of the double-byte block, one a line
};

// Its own reading of the double-byte block, since cd-info shows one byte of each character. It
// also checks every pack's CRC.
constexpr char kReadJapaneseBlock[] = R"(
import sys
data = open(sys.argv[1], 'rb').read()
def crc(b):
    c = 0
    for x in b:
        c ^= x << 8
        for _ in range(8):
            c = ((c << 1) ^ 0x1021 if c & 0x8000 else c << 1) & 0xFFFF
    return c ^ 0xFFFF
stream = {0x80: b'', 0x81: b''}
for at in range(0, len(data), 18):
    pack = data[at:at + 18]
    if crc(pack[:16]) != int.from_bytes(pack[16:], 'big'): sys.exit('bad CRC at %d' % at)
    if pack[0] in stream and pack[3] & 0xF0 == 0x80: stream[pack[0]] += pack[4:16]
for kind in (0x80, 0x81):
    text = stream[kind]
    pairs = [text[i:i + 2] for i in range(0, len(text), 2)]
    words, word = [], b''
    for pair in pairs:
        if pair == b'\0\0':
            words.append(word); word = b''
        else:
            word += pair
    print('\n'.join(w.decode('cp932') for w in words if w))
)";

// An info without a double-byte block goes through the script as well, which then checks the CRCs
// and prints empty lines.
Judged Judge(CAbstractCDTextInfo& info) {
  const std::optional<std::vector<CdTextPack>> built = BuildCDTextPacks(info, /*reuse=*/true);
  EXPECT_TRUE(built);
  // EXPECT_TRUE does not leave the function, so a failed build continues here with no packs
  // instead of reading an empty optional.
  const std::vector<uint8_t> packs = WriteCdTextPacks(built.value_or(std::vector<CdTextPack>()));
  TempFolder temp;
  temp.Write("disc.cdt", std::string(packs.begin(), packs.end()));
  temp.Write("disc.bin", std::string(2 * kTrackSectors * kAudioSectorSize, '\0'));
  temp.Write("disc.cue",
             "CDTEXTFILE \"disc.cdt\"\n"
             "FILE \"disc.bin\" BINARY\n"
             "  TRACK 01 AUDIO\n"
             "    INDEX 01 00:00:00\n"
             "  TRACK 02 AUDIO\n"
             "    INDEX 01 00:04:00\n");
  temp.Write("read.py", kReadJapaneseBlock);
  // The cue sheet names its files without a folder, so both programs have to run from inside it.
  const std::string in = "cd " + Quote(temp.Host()) + " && ";
  return {MustRun(in + "cd-info --no-device-info --no-cddb -q --cue-file disc.cue"),
          MustRun(in + "python3 read.py disc.cdt")};
}

TEST(CdTextJudge, AnOutsideReaderReadsTheTexts) {
  CDTextInfo info;
  info.SetAlbumTexts(u"Caf\u00E9 Sessions", u"The Quartet");
  info.AddTrack(u"Opening", u"First Singer");
  // 42 characters and the closing 0 take 43 bytes. At 12 bytes a pack the title touches at least
  // four packs, which the reader has to join.
  info.AddTrack(u"A title that runs over more than two packs", u"Second Singer");

  const std::string output = Judge(info).cd_info;
  EXPECT_TRUE(Mentions(
      output, {"TITLE: Caf\u00E9 Sessions", "PERFORMER: The Quartet", "TITLE: Opening",
               "PERFORMER: First Singer", "TITLE: A title that runs over more than two packs",
               "PERFORMER: Second Singer"}));
}

TEST(CdTextJudge, AnOutsideReaderReadsTheJapaneseBlock) {
  CDTextInfo source;
  source.SetAlbumTexts(u"\u65E5\u672C\u306E\u6B4C", u"Band");
  source.AddTrack(u"\u6F22\u5B57", u"\uFF76\uFF9E");
  source.AddTrack(u"Two", u"\u6B4C\u624B");
  CMultibyteCDTextInfo japanese;
  japanese.SetBlockInfo({.language = 0x69, .character_code = 0x80, .double_byte = true});
  japanese.FillFrom(&source);
  const Judged judged = Judge(japanese);
  // These titles are not in the source: the library adds an English block of its own that points
  // to the Japanese one.
  EXPECT_TRUE(Mentions(judged.cd_info, {"Language 0 'Japanese'", "Language 1 'English'",
                                        "TITLE: Title CD Text in Japanese only",
                                        "TITLE: Track 2 (CD Text in Japanese only)"}));
  // Titles come before performers, as the script prints type 0x80 first. "Two" and "Band" return
  // as full-width letters, and half-width KA with its voiced mark as the single character GA.
  EXPECT_EQ(judged.japanese,
            "\u65E5\u672C\u306E\u6B4C\n\u6F22\u5B57\n\uFF34\uFF57\uFF4F\n"
            "\uFF22\uFF41\uFF4E\uFF44\n\u30AC\n\u6B4C\u624B\n");
}

}  // namespace
}  // namespace vorx::test
