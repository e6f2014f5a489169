/*
 * Checks how texts become CD-Text packs and how packs become texts again. Album makes a small
 * info; PacksOf, OfType and TextBytes take its packs apart so that the tests can compare headers
 * and bytes. The reading tests hand built packs back to ParseRawCDText, some of them damaged or
 * edited first. The multibyte tests follow a text through the code page into full-width pairs, and
 * then into a Japanese block with an English one beside it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cd_text/cd_text_info.h"
#include "core/cd_text/cd_text_packs.h"
#include "core/cd_text/full_width.h"
#include "core/cd_text/multibyte_cd_text_info.h"
#include "formats/cd/sub_channel.h"
#include "platform/code_page.h"

namespace vorx {
namespace {

// A pack with a wrong check value fails the test and is left out of the result. The buffer has to
// be a whole number of packs long, as each step takes kSize bytes. Since an info keeps its first
// buffer, texts changed after an earlier call do not show here.
std::vector<CdTextPack> PacksOf(CAbstractCDTextInfo& info) {
  std::vector<CdTextPack> packs;
  const std::span<const uint8_t> buffer = info.GetPackBuffer();
  for (size_t at = 0; at < buffer.size(); at += CdTextPack::kSize) {
    auto pack = CdTextPack::Parse(ByteView(buffer.subspan(at, CdTextPack::kSize)));
    EXPECT_TRUE(pack) << "the check value of pack " << at / CdTextPack::kSize << " is wrong";
    if (pack) packs.push_back(*pack);
  }
  return packs;
}

// The block number is not looked at, so an info with two blocks yields the packs of both, in their
// order in the buffer.
std::vector<CdTextPack> OfType(const std::vector<CdTextPack>& packs, uint8_t type) {
  std::vector<CdTextPack> found;
  for (const CdTextPack& pack : packs) {
    if (pack.type == type) found.push_back(pack);
  }
  return found;
}

// The closing 0s and the padding stay in, so that byte k of pack n is found at 12 * n + k.
std::string TextBytes(const std::vector<CdTextPack>& packs) {
  std::string bytes;
  for (const CdTextPack& pack : packs) bytes.append(pack.text.begin(), pack.text.end());
  return bytes;
}

// One char16_t for each byte, the form in which the multibyte info holds its texts. Going through
// uint8_t keeps the upper half clear: where char is signed, 0x82 would otherwise become 0xFF82.
std::u16string Bytes(std::string_view bytes) {
  std::u16string wide;
  for (const char c : bytes) wide += static_cast<char16_t>(static_cast<uint8_t>(c));
  return wide;
}

// The performers are fixed, so their strings take 5 bytes for "Band" and 7 for each "Singer",
// closing 0s included. Two tracks make 19 bytes, which is two packs.
CDTextInfo Album(std::u16string_view title, std::vector<std::u16string> tracks) {
  CDTextInfo info;
  info.SetAlbumTexts(title, u"Band");
  for (const std::u16string& track : tracks) info.AddTrack(track, u"Singer");
  return info;
}

TEST(CdTextPacks, StringsRunFromPackToPackWithTheirTrackAndPosition) {
  // "Eleven char" ends with its 0 as the pack's 12th byte; the next title opens a pack of its own.
  CDTextInfo info = Album(u"Eleven char", {u"A title of twenty-nine letters", u"B"});
  const std::vector<CdTextPack> titles = OfType(PacksOf(info), CdTextPack::kTitle);
  ASSERT_EQ(titles.size(), 4u);
  // The strings take 12 + 31 + 2 = 45 bytes. The 46th is the 0 that ends the literal itself, and
  // two more fill the fourth pack to 48.
  EXPECT_EQ(TextBytes(titles), std::string("Eleven char\0A title of twenty-nine letters\0B\0", 46) +
                                   std::string(2, '\0'));
  // Each row holds track, character position and sequence. The third pack continues track 1 after
  // 12 characters. The fourth continues it after 24, but the position has four bits and stays at
  // 15.
  const std::vector<std::array<int, 3>> headers = {{0, 0, 0}, {1, 0, 1}, {1, 12, 2}, {1, 15, 3}};
  for (size_t i = 0; i < titles.size(); ++i) {
    EXPECT_EQ(titles[i].track, headers[i][0]) << i;
    EXPECT_EQ(titles[i].character_position, headers[i][1]) << i;
    EXPECT_EQ(titles[i].sequence, headers[i][2]) << i;
  }
  // Performers continue the block's sequence.
  EXPECT_EQ(OfType(PacksOf(info), CdTextPack::kPerformer).front().sequence, 4);
}

TEST(CdTextPacks, SizeInformationCountsTheBlock) {
  CDTextInfo info = Album(u"Album", {u"One", u"Two"});
  const std::vector<CdTextPack> packs = PacksOf(info);
  const std::vector<CdTextPack> size = OfType(packs, CdTextPack::kSizeInformation);
  ASSERT_EQ(size.size(), 3u);
  ASSERT_EQ(packs.size(), 7u);  // two packs of titles, two of performers, the size information
  const std::string info_bytes = TextBytes(size);
  // Character code 0, first track 1, last track 2, a zero, and then the number of packs of each
  // type from 0x80 on: two of titles, two of performers, none of the third type.
  EXPECT_EQ(info_bytes.substr(0, 7), std::string("\x00\x01\x02\x00\x02\x02\x00", 7));
  EXPECT_EQ(info_bytes[4 + 15], 3);  // of type 0x8F
  // The sixteen pack counts fill bytes 4 to 19, so the last sequence numbers of the blocks start
  // at byte 20. Seven packs are numbered 0 to 6.
  EXPECT_EQ(info_bytes[20], 6);      // the last sequence number of block 0
  EXPECT_EQ(info_bytes[28], 0x09);   // English
  // The size information uses the track field to number its own three packs.
  for (uint8_t element = 0; element < 3; ++element) EXPECT_EQ(size[element].track, element);
}

TEST(CdTextPacks, ACharacterBeyondLatin1IsWrittenAsAQuestionMark) {
  // Its low byte alone would end the title and move every later one by a track.
  CDTextInfo info = Album(u"\u0100bc", {u"\u00E9t\u00E9"});
  const std::string bytes = TextBytes(OfType(PacksOf(info), CdTextPack::kTitle));
  // U+00E9 is within Latin-1 and stays the one byte 0xE9. The strings end with the eighth byte;
  // the ninth is padding.
  EXPECT_EQ(bytes.substr(0, 9), std::string("?bc\0\xE9t\xE9\0\0", 9));
}

TEST(CdTextPacks, TextsThatNeedMoreThan256PacksInABlockBuildNothing) {
  // 244 packs of titles, 9 of performers and 3 of size information fill the block.
  const auto album = [](size_t title_length) {
    CDTextInfo info;
    info.SetAlbumTexts(std::u16string(title_length, u'a'), u"");
    // An empty performer still takes its closing 0, so the album and 99 tracks need 100 bytes, or
    // 9 packs.
    for (int track = 0; track < 99; ++track) info.AddTrack(std::u16string(28, u'x'), u"");
    return info;
  };
  // The titles take 63 + 99 * 29 = 2934 bytes, or 245 packs. With 9 and 3 more that makes 257, one
  // beyond what an 8-bit sequence number can count.
  CDTextInfo info = album(62);
  EXPECT_TRUE(info.GetPackBuffer().empty());
  // Twelve characters fewer leave 2922 bytes, or 244 packs. The block has exactly 256, and the
  // last one is number 255.
  CDTextInfo fits = album(50);
  EXPECT_EQ(OfType(PacksOf(fits), CdTextPack::kSizeInformation).back().sequence, 255);
}

TEST(CdTextPacks, ThePacksAreBuiltOnceAndKept) {
  CDTextInfo info = Album(u"Album", {u"One"});
  const std::span<const uint8_t> first = info.GetPackBuffer();
  // The change reaches the texts but not the packs, which were built by the call before it.
  info.SetTrackTitle(0, u"Changed");
  const std::span<const uint8_t> second = info.GetPackBuffer();
  EXPECT_EQ(first.data(), second.data());
  std::unique_ptr<CAbstractCDTextInfo> copy = info.Clone();
  // The copy takes the built packs along with the texts. Its packs still say "One" while its title
  // already says "Changed".
  EXPECT_TRUE(std::ranges::equal(copy->GetPackBuffer(), first));
  EXPECT_EQ(copy->GetTrackTitle(0), u"Changed");
}

TEST(CdTextInfo, TracksOutOfRangeAnswerEmptyTexts) {
  CDTextInfo info;
  EXPECT_TRUE(info.AddTrack(u"One", u"A", u"third", 7));
  // Inserting at 0 moves "One" to index 1, together with its third text and its value.
  EXPECT_TRUE(info.InsertTrack(0, u"Zero", u"B"));
  EXPECT_FALSE(info.InsertTrack(3, u"Three", u"C"));
  EXPECT_EQ(info.GetTrackCount(), 2);
  EXPECT_EQ(info.GetTrackTitle(1), u"One");
  EXPECT_EQ(info.GetTrackText3(1), u"third");
  EXPECT_EQ(info.GetTrackValue(1), 7);
  // Outside the range the getters answer an empty text or 0, and the setters answer false.
  EXPECT_EQ(info.GetTrackTitle(2), u"");
  EXPECT_EQ(info.GetTrackArtist(-1), u"");
  EXPECT_EQ(info.GetTrackValue(5), 0);
  EXPECT_FALSE(info.SetTrackTitle(2, u"x"));
  EXPECT_TRUE(info.SetTrackArtist(0, u"Other"));
  EXPECT_EQ(info.GetTrackArtist(0), u"Other");
}

// The packs of a drive's answer, with its header.
std::vector<uint8_t> Answer(std::span<const uint8_t> packs) {
  // The length counts the two bytes after it but not itself. Seven packs are 126 bytes, so the
  // header reads 00 80 00 00.
  const size_t length = packs.size() + 2;
  std::vector<uint8_t> answer = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0,
                                 0};
  answer.insert(answer.end(), packs.begin(), packs.end());
  return answer;
}

TEST(CdTextInfo, ReadsBackWhatItWrote) {
  CDTextInfo written = Album(u"Caf\u00E9 album", {u"First", u"A rather longer second title"});
  CDTextInfo read;
  // The last argument tells that the four header bytes come first; the tests that pass bare packs
  // set it to false.
  ASSERT_TRUE(read.ParseRawCDText(Answer(written.GetPackBuffer()), false, true));
  EXPECT_EQ(read.GetAlbumTitle(), u"Caf\u00E9 album");
  EXPECT_EQ(read.GetAlbumArtist(), u"Band");
  ASSERT_EQ(read.GetTrackCount(), 2);
  EXPECT_EQ(read.GetTrackTitle(1), u"A rather longer second title");
  EXPECT_EQ(read.GetTrackArtist(1), u"Singer");
  EXPECT_EQ(read.GetLanguageCount(), 1);

  // Texts read from a disc keep their block information until a reset.
  CdTextBlockInfo block;
  // For texts read from a disc the answer is false. After the Reset it is true, and the language
  // is back at 9, English, and not the 0x69 set in between.
  EXPECT_FALSE(read.GetBlockInfo(block));
  read.SetBlockInfo({.language = 0x69});
  read.Reset();
  EXPECT_TRUE(read.GetBlockInfo(block));
  EXPECT_EQ(block.language, 9);
}

TEST(CdTextInfo, ReadingSkipsDamagedPacksAndRefusesGaps) {
  CDTextInfo written = Album(u"Album", {u"One", u"Two"});
  // Two calls may supply the two ends of one range, because the buffer is built once and both
  // spans show the same bytes.
  std::vector<uint8_t> packs(written.GetPackBuffer().begin(), written.GetPackBuffer().end());
  CDTextInfo read;

  // A header that claims more than there is reads what there is.
  std::vector<uint8_t> answer = Answer(packs);
  // The length goes from 0x0080 to 0xFF80, or 65,408 bytes, with only 128 there.
  answer[0] = 0xFF;
  EXPECT_TRUE(read.ParseRawCDText(answer, false, true));
  // A header with no pack behind it is refused.
  EXPECT_FALSE(read.ParseRawCDText(std::span(answer).first(4), false, true));

  // The performers' pack is lost, so the title pack after it has a gap in its sequence.
  std::vector<uint8_t> damaged = packs;
  // Byte 5 of the second pack belongs to its text, so one flipped bit spoils the check value. The
  // pack is dropped, and the sequence goes from 0 to 2.
  damaged[CdTextPack::kSize + 5] ^= 1;
  EXPECT_FALSE(read.ParseRawCDText(damaged, false, false));
  // Nothing is left of the two tracks that the first, successful read had put into this object.
  EXPECT_EQ(read.GetTrackCount(), 0);
}

TEST(CdTextInfo, ReadingNeedsATextForEveryTrack) {
  // The titles fill their two packs, so that no padding stands for a missing one.
  CDTextInfo written = Album(u"Album", {u"One45", u"Two456789AB"});
  std::vector<CdTextPack> packs = PacksOf(written);
  // The size information now names three tracks.
  for (CdTextPack& pack : packs) {
    // Byte 2 of the first size information pack is the last track's number.
    if (pack.type == CdTextPack::kSizeInformation && pack.track == 0) pack.text[2] = 3;
  }
  std::vector<uint8_t> bytes;
  for (const CdTextPack& pack : packs) {
    const auto raw = pack.Write();
    bytes.insert(bytes.end(), raw.begin(), raw.end());
  }
  CDTextInfo read;
  EXPECT_FALSE(read.ParseRawCDText(bytes, false, false));
}

std::string ShiftJis(std::u16string_view text) {
  return ConvertToNarrowExactly(text, CodePage::ShiftJis);
}

// Does in separate steps what MakeDoubleByteText does in one: into the code page, into full-width
// pairs, then one char16_t a byte.
std::u16string DoubleByte(std::u16string_view text) {
  return Bytes(ConvertToFullWidth(ShiftJis(text)));
}

TEST(MultibyteCdText, SingleByteCharactersBecomeFullWidth) {
  // In the code page a half-width kana and its mark are one byte each, 0xB6 0xDE for the first KA.
  // The two have to be joined into a single pair, so two bytes stay two bytes here, where "ABC"
  // grows from three to six.
  struct Case {
    std::u16string_view text;
    std::string_view bytes;
  } const cases[] = {
      {u"ABC", "\x82\x60\x82\x61\x82\x62"},
      {u"\uFF76\uFF9E", "\x83\x4B"},  // half-width KA with the voiced mark
      {u"\uFF76\uFF9F", "\x83\x4B"},  // and with the semi-voiced one, which it lacks
      {u"\uFF8A\uFF9F", "\x83\x70"},  // PA
      {u"\uFF73\uFF9E", "\x83\x94"},  // VU
      {u" \"\\~", "\x81\x40\x81\x8D\x81\x8F\x81\x60"},
      {u"\u6F22\u5B57", "\x8A\xBF\x8E\x9A"},  // kanji stay as they are
      {u"a\tb", "\x82\x81\x81\x40\x82\x82"},  // a control character keeps the pairs whole
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DoubleByte(c.text), Bytes(c.bytes)) << ShiftJis(c.text);
  }
}

TEST(MultibyteCdText, FullWidthAsciiIsTheCodePagesOwn) {
  for (char16_t c = u'!'; c <= u'~'; ++c) {
    // These four do not follow the code page's full-width forms. The table above has 0x81 0x8F for
    // the backslash, for example, while U+FF3C is 0x81 0x5F.
    if (std::u16string_view(u"\"'\\`").find(c) != std::u16string_view::npos) continue;
    // The full-width forms lie in ASCII order from U+FF01 on: "A" is 0x21 + 0x20 = 0x41 and
    // becomes U+FF21.
    const char16_t full_width = static_cast<char16_t>(c - u'!' + u'\uFF01');
    EXPECT_EQ(DoubleByte(std::u16string(1, c)), Bytes(ShiftJis(std::u16string(1, full_width))))
        << static_cast<char>(c);
  }
}

TEST(MultibyteCdText, LongTextsAreCutBetweenCharacters) {
  // One character more than the 2047 of the next check gives no text at all, not a shortened one.
  EXPECT_EQ(MakeDoubleByteText(std::u16string(2048, u'a')), u"");
  // 255 single bytes are kept, and each becomes a pair: 510.
  EXPECT_EQ(MakeDoubleByteText(std::u16string(2047, u'a')).size(), 510u);

  // 255 bytes of the code page hold 127 kanji; the lead byte of the 128th is not taken.
  const std::u16string cut = MakeDoubleByteText(std::u16string(200, u'\u6F22'));
  EXPECT_EQ(cut, DoubleByte(std::u16string(127, u'\u6F22')));
}

TEST(MultibyteCdText, FillsItselfFromTexts) {
  CDTextInfo source = Album(u"AB", {u"\u6F22"});
  CMultibyteCDTextInfo japanese;
  // Shows that FillFrom replaces the tracks instead of adding to them.
  japanese.AddTrack(u"old", u"old");
  japanese.FillFrom(&source);
  // A null source leaves the texts of the call before in place.
  japanese.FillFrom(nullptr);
  EXPECT_EQ(japanese.GetAlbumTitle(), Bytes("\x82\x60\x82\x61"));
  ASSERT_EQ(japanese.GetTrackCount(), 1);
  EXPECT_EQ(japanese.GetTrackTitle(0), Bytes("\x8A\xBF"));
  // The packs of its texts, for the lead-in.
  const std::span<const uint8_t> packs = japanese.GetPackBuffer();
  EXPECT_TRUE(std::ranges::equal(packs, WriteCdTextPacks(*BuildCDTextPacks(japanese, false))));
  // Two empty ranges would be equal too, so the comparison above needs this check.
  EXPECT_FALSE(packs.empty());
  // Unlike CDTextInfo, this class gives no copy of itself; a caller of Clone has to expect null.
  EXPECT_EQ(japanese.Clone(), nullptr);
}

// The album artist is eight letters long on purpose: 16 bytes and a closing pair do not fit in one
// pack of 12, so the string runs into a second.
CMultibyteCDTextInfo JapaneseAlbum() {
  CDTextInfo source;
  source.SetAlbumTexts(u"\u6F22\u5B57", u"ABCDEFGH");
  source.AddTrack(u"\uFF76\uFF9E", u"X");
  CMultibyteCDTextInfo japanese;
  japanese.SetBlockInfo({.language = 0x69, .character_code = 0x80, .double_byte = true});
  japanese.FillFrom(&source);
  return japanese;
}

// Only for texts that fit into their packs, since the result of the build is used without a check.
std::vector<uint8_t> PackBytes(CAbstractCDTextInfo& info) {
  return WriteCdTextPacks(*BuildCDTextPacks(info, /*reuse=*/true));
}

TEST(MultibyteCdText, AJapaneseBlockComesWithAnEnglishOne) {
  CMultibyteCDTextInfo japanese = JapaneseAlbum();
  const std::vector<CdTextPack> packs = *BuildCDTextPacks(japanese, /*reuse=*/true);

  const std::vector<CdTextPack> performers = OfType(packs, CdTextPack::kPerformer);
  EXPECT_TRUE(performers.front().double_byte);
  EXPECT_EQ(performers[1].block, 0);
  // The first pack took "ABCDEF" as 12 bytes. "GH" fills bytes 0 to 3 of this one, and the closing
  // pair follows at 4.
  EXPECT_EQ(performers[1].text[4], 0);  // the 0 pair that ends "ABCDEFGH"
  // The position counts characters, not bytes: six of them are in the pack before.
  EXPECT_EQ(performers[1].character_position, 6);

  CDTextInfo english;
  // Without prefer_other the English block is read, although the Japanese one comes first in the
  // packs.
  ASSERT_TRUE(english.ParseRawCDText(PackBytes(japanese), false, false));
  EXPECT_EQ(english.GetLanguageCount(), 2);
  EXPECT_EQ(english.GetAlbumTitle(), u"Title CD Text in Japanese only");
  EXPECT_EQ(english.GetTrackTitle(0), u"Track 1 (CD Text in Japanese only)");
  EXPECT_EQ(english.GetTrackArtist(0), u"Artist CD Text in Japanese only");

  CDTextInfo read;
  // The same bytes yield the Japanese texts now, with the letters and kana in their full-width
  // forms.
  ASSERT_TRUE(read.ParseRawCDText(PackBytes(japanese), /*prefer_other=*/true, false));
  EXPECT_EQ(read.GetAlbumTitle(), u"\u6F22\u5B57");
  EXPECT_EQ(read.GetAlbumArtist(), u"\uFF21\uFF22\uFF23\uFF24\uFF25\uFF26\uFF27\uFF28");
  EXPECT_EQ(read.GetTrackTitle(0), u"\u30AC");
}

TEST(MultibyteCdText, AJapaneseOnlyBlockIsNotReadForAnotherInterface) {
  CMultibyteCDTextInfo japanese = JapaneseAlbum();
  std::vector<CdTextPack> packs = *BuildCDTextPacks(japanese, false);
  std::vector<uint8_t> first_block;
  for (const CdTextPack& pack : packs) {
    if (pack.block != 0) continue;
    CdTextPack alone = pack;
    // Byte 5 of the third size information pack is byte 29 of the whole. Byte 28 is the language
    // of block 0, so this is that of block 1. It has to go along with that block's packs, or the
    // size information would still announce a second language.
    if (alone.type == CdTextPack::kSizeInformation && alone.track == 2) alone.text[5] = 0;
    const auto raw = alone.Write();
    first_block.insert(first_block.end(), raw.begin(), raw.end());
  }
  CDTextInfo read;
  // With both blocks there, the same arguments read the Japanese texts. With block 0 alone the
  // read is refused, yet the language is still counted.
  EXPECT_FALSE(read.ParseRawCDText(first_block, true, false));
  EXPECT_EQ(read.GetLanguageCount(), 1);
}

}  // namespace
}  // namespace vorx
