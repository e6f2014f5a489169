// The layouts of audio CDs: cue sheets, CD-TEXT packs and their way through the sub-channel, the
// numbers in the Q channel, and READ SUB-CHANNEL.
#include <gtest/gtest.h>

#include "formats/cd/cd_text.h"
#include "formats/cd/cue_sheet.h"
#include "formats/cd/sub_channel.h"
#include "formats/cd/sub_channel_numbers.h"
#include "formats/mmc/cdb.h"
#include "formats/mmc/sub_channel_data.h"

namespace vorx::cd {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(CueSheet, EntriesLieAsTheDriveReadsThem) {
  CueSheet sheet;
  // Thirteen digits need two entries: seven characters in the first, six and a zero in the second.
  for (const auto& entry : CatalogNumberEntries("1234567890123")) sheet.entries.push_back(entry);
  sheet.entries.push_back({.track = 0, .index = 0, .data_form = kLeadInWithCdText});
  for (const auto& entry : IsrcEntries(2, 12, "USABC2000001")) sheet.entries.push_back(entry);
  // Block 0 lies at 00:02:00, with 75 frames to a second and 4500 to a minute. Subtracting 150
  // from 3 × 4500 + 2 × 75 + 1 therefore gives the block whose time is 03:02:01.
  sheet.entries.push_back({.control = 2,
                           .track = 12,
                           .index = 1,
                           .scms = CueSheetEntry::kCopyFree,
                           .block = 4500 * 3 + 75 * 2 + 1 - 150});
  sheet.entries.push_back({.track = CueSheetEntry::kLeadOut,
                           .index = 1,
                           .data_form = kGeneratedAudio,
                           .block = 99 * 4500 + 59 * 75 + 74 - 150});
  const Bytes bytes = sheet.Write();
  // Each row is one entry of eight bytes: control and ADR in one byte, then track, index, data
  // form, SCMS, minute, second and frame. In text entries the characters start right after the
  // first byte, or after the track for an ISRC. The track is binary here, so 12 is 0x0C and not
  // 0x12 as in the Q channel.
  EXPECT_EQ(bytes, (Bytes{0x02, '1',  '2', '3',  '4',  '5', '6', '7',  // catalogue number
                          0x02, '8',  '9', '0',  '1',  '2', '3', 0,    //
                          0x01, 0,    0,   0x41, 0,    0,   0,   0,    // lead-in with CD-TEXT
                          0x23, 12,   'U', 'S',  'A',  'B', 'C', '2',  // ISRC
                          0x23, 12,   '0', '0',  '0',  '0', '0', '1',  //
                          0x21, 12,   1,   0x00, 0x80, 3,   2,   1,    // binary numbers and time
                          0x01, 0xAA, 1,   0x01, 0,    99,  59,  74}));
  const auto parsed = CueSheet::Parse(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->entries, sheet.entries);
  EXPECT_EQ(TextOfEntries(parsed->entries[0], parsed->entries[1]), "1234567890123");
  EXPECT_EQ(TextOfEntries(parsed->entries[3], parsed->entries[4]), "USABC2000001");
  // Neighbours of different kinds, here the end of the catalogue number and the lead-in, must not
  // be joined to a text.
  EXPECT_FALSE(TextOfEntries(parsed->entries[1], parsed->entries[2]));
}

TEST(CueSheet, RefusesEntriesThatNameNothing) {
  // A valid entry to start from. Each case changes one byte of it, so a refusal can come from that
  // byte alone.
  const Bytes good = {0x01, 1, 1, 0x00, 0, 0, 2, 0};
  EXPECT_TRUE(CueSheet::Parse(good));
  const struct {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {{"ADR 4", 0, 0x04},       {"track 100", 1, 100},       {"index 100", 2, 100},
               {"data form 0x02", 3, 2}, {"data form 0x80", 3, 0x80}, {"second 60", 6, 60},
               {"frame 75", 7, 75}};
  for (const auto& c : cases) {
    Bytes bytes = good;
    bytes[c.at] = c.value;
    EXPECT_FALSE(CueSheet::Parse(bytes)) << c.what;
  }
  // Seven bytes are no whole entry, and an empty sheet is refused as well.
  EXPECT_FALSE(CueSheet::Parse(ByteView(good).Sub(0, 7)));
  EXPECT_FALSE(CueSheet::Parse({}));
  EXPECT_EQ(HostBlockSize(kAudio), 2352u);
  // A lead-in block carries four packs of 18 bytes as six-bit symbols, one to a byte: 4 × 18 × 8 /
  // 6 = 96.
  EXPECT_EQ(HostBlockSize(kLeadInWithCdText), 96u);
  EXPECT_EQ(HostBlockSize(kMode1), 2048u);
  // The host sends all of a mode 2 sector but its 12 sync and 4 header bytes: 2352 - 16 = 2336.
  EXPECT_EQ(HostBlockSize(kMode2), 2336u);
  EXPECT_EQ(HostBlockSize(kXa), 2336u);
}

TEST(CdText, PacksCarryTheirCrcAndFlags) {
  const CdTextPack pack{.type = CdTextPack::kPerformer,
                        .track = 3,
                        .sequence = 7,
                        .double_byte = true,
                        .block = 1,
                        .character_position = 20,
                        .text = {'A', 'b'}};
  auto bytes = pack.Write();
  // The top bit marks double-byte text, the next three hold the block number, here 1 << 4, and the
  // low four the character position. Position 20 does not fit in four bits and would spill into
  // the block number.
  EXPECT_EQ(bytes[3], 0x80 | 0x10 | 15);  // the position is capped
  // The check value covers the 16 bytes before it and is stored high byte first.
  const uint16_t crc = CalcSubChannelCRC(std::span(bytes).first(16));
  EXPECT_EQ(bytes[16] << 8 | bytes[17], crc);
  const auto parsed = CdTextPack::Parse(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->block, 1);
  EXPECT_EQ(parsed->character_position, 15);
  EXPECT_EQ(parsed->text, pack.text);
  // One changed text bit no longer matches the check value.
  bytes[5] ^= 1;
  EXPECT_FALSE(CdTextPack::Parse(bytes));
  // Pack types run from 0x80 to 0x8F, so this one is refused for its type and not for its check
  // value.
  bytes = CdTextPack{.type = 0x90}.Write();
  EXPECT_FALSE(CdTextPack::Parse(bytes));
}

TEST(CdText, SizeInformationFillsThreePacks) {
  SizeInformation info{.last_track = 12, .languages = {9}};
  info.pack_counts[0] = 5;
  info.pack_counts[15] = 3;
  info.last_sequences[0] = 11;
  const auto packs = info.Write(0, 9, false);
  // The first pack takes sequence number 9, so the third has 11, the same number that
  // last_sequences gives for block 0.
  EXPECT_EQ(packs[2].sequence, 11);
  // The three packs' texts form one run of 36 bytes: 4 leading bytes, 16 pack counts, 8 last
  // sequence numbers and 8 languages. The 16th count is byte 4 + 15 = 19, which is byte 7 of the
  // second pack; the languages start at 28, byte 4 of the third.
  EXPECT_EQ(packs[1].text[7], 3);   // the count of size packs, the 16th
  EXPECT_EQ(packs[1].text[8], 11);  // block 0's last sequence number
  EXPECT_EQ(packs[2].text[4], 9);   // block 0's language
  const auto parsed = SizeInformation::Parse(packs);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->last_track, 12);
  EXPECT_EQ(parsed->pack_counts, info.pack_counts);
  EXPECT_EQ(parsed->languages, info.languages);
  // The fields are spread over all three packs, so two of them are not enough.
  EXPECT_FALSE(SizeInformation::Parse(std::span(packs).first(2)));
}

TEST(CdText, PacksTravelInTheRwChannelsAndRepeat) {
  std::vector<PackBytes> packs;
  for (uint8_t i = 0; i < 6; ++i) packs.push_back(CdTextPack{.sequence = i}.Write());
  const RwBlock first = LeadInRw(packs, 0);
  // Each symbol uses the low six bits; the upper two belong to the P and Q channels and have to
  // stay clear.
  EXPECT_TRUE(std::ranges::all_of(first, [](uint8_t symbol) { return symbol <= kRwMask; }));
  EXPECT_EQ(first[0], 0x80 >> 2);  // the high six bits of the type byte 0x80
  const auto back = RwToPacks(first);
  EXPECT_TRUE(std::ranges::equal(back, std::span(packs).first(4)));
  // Six packs: the second block holds 4, 5, 0, 1.
  const auto second = RwToPacks(LeadInRw(packs, 1));
  EXPECT_EQ(second[0], packs[4]);
  EXPECT_EQ(second[2], packs[0]);
  EXPECT_EQ(ParsePacks(ByteView(second[1].data(), 18)).size(), 1u);
}

TEST(SubChannelNumbers, CatalogNumberAndIsrcAsTheQChannelHoldsThem) {
  const auto catalog =
      SubChannelNumber{
          .mode = SubChannelNumber::kCatalogNumber, .number = "1234567890123", .frame = 42}
          .Write();
  ASSERT_TRUE(catalog);
  // The digits are packed two to a byte, and the 13th shares its byte with a zero: 0x30. After a
  // zero byte comes the frame, also in decimal digits, so 42 is 0x42.
  EXPECT_EQ(Bytes(catalog->begin(), catalog->begin() + 10),
            (Bytes{0x02, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x30, 0, 0x42}));
  const auto isrc =
      SubChannelNumber{.control = 2, .mode = SubChannelNumber::kIsrc, .number = "US0AB2000001"}
          .Write();
  ASSERT_TRUE(isrc);
  // U = 0x25, S = 0x23, 0 = 0x00, A = 0x11, B = 0x12 in six bits each, two zero bits, then digits.
  EXPECT_EQ(Bytes(isrc->begin(), isrc->begin() + 9),
            (Bytes{0x23, 0x96, 0x30, 0x11, 0x48, 0x20, 0x00, 0x00, 0x10}));
  const auto parsed = SubChannelNumber::Parse(*isrc);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->number, "US0AB2000001");
  EXPECT_EQ(parsed->control, 2);
  // A position is not a number; nor is a number with a broken check value.
  EXPECT_FALSE(SubChannelNumber::Parse(SubChannelQ{.track = 1}.Write()));
  // One bit of a digit changes while the old check value stays.
  auto broken = *catalog;
  broken[3] ^= 0x10;
  EXPECT_FALSE(SubChannelNumber::Parse(broken));
  // Too short, too long, a letter among the closing digits, and a digit in the country code. A
  // digit in the owner code, as in "US0AB", is allowed.
  for (const char* bad : {"1234", "12345678901234", "US0AB200000A", "1S0AB2000001"}) {
    EXPECT_FALSE((SubChannelNumber{.mode = SubChannelNumber::kIsrc, .number = bad}.Write())) << bad;
  }
}

TEST(ReadSubChannel, AnswersOfTheThreeFormats) {
  using Data = mmc::SubChannelData;
  using Format = Data::Format;
  const Bytes position =
      Data{.control = 0, .track = 2, .index = 1, .absolute = 1250, .relative = 150}.Write();
  // Byte 3 counts the 12 bytes after the four-byte header. Byte 5 has ADR in its high half and
  // control in its low half, the reverse of a cue sheet entry. The positions are big-endian: 1250
  // is 0x04E2 and 150 is 0x96.
  EXPECT_EQ(position, (Bytes{0, 0x15, 0, 12, 1, 0x10, 2, 1, 0, 0, 0x04, 0xE2, 0, 0, 0, 0x96}));
  const Bytes isrc =
      Data{.format = Format::Isrc, .track = 2, .valid = true, .number = "USABC2000001"}.Write();
  EXPECT_EQ(isrc.size(), 24u);
  // The top bit of byte 8 says that a number was found; the number follows it.
  EXPECT_EQ(isrc[8], 0x80);
  const auto parsed = Data::Parse(isrc);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->number, "USABC2000001");
  EXPECT_EQ(parsed->track, 2);
  // A disc without a catalogue number gives a well-formed answer with that bit clear, so parsing
  // succeeds and valid tells the difference.
  const auto none = Data::Parse(Data{.format = Format::CatalogNumber}.Write());
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->valid);
  EXPECT_FALSE(Data::Parse(ByteView(position).Sub(0, 12)));

  // The time format is the 0x02 in byte 1, and the 0x40 in byte 2 asks for the Q data. The track
  // is in byte 6 and the size in bytes 7 and 8, high byte first.
  const mmc::Cdb read =
      mmc::ReadSubChannelCommand{.msf = true, .format = 3, .track = 5, .size = 24}.Write();
  EXPECT_EQ(Bytes(read.bytes().begin(), read.bytes().end()),
            (Bytes{0x42, 0x02, 0x40, 3, 0, 0, 5, 0, 24, 0}));
  EXPECT_EQ(mmc::AllocationLengthOf(read.bytes()), 24);
  // This command has a size of three bytes, from byte 6 on, so all three are given different
  // values.
  const mmc::Cdb cue = mmc::SendCueSheetCommand{.size = 0x010203}.Write();
  EXPECT_EQ(Bytes(cue.bytes().begin(), cue.bytes().end()),
            (Bytes{0x5D, 0, 0, 0, 0, 0, 1, 2, 3, 0}));
  EXPECT_EQ(mmc::SendCueSheetCommand::Parse(cue.bytes()).size, 0x010203u);
}

}  // namespace
}  // namespace vorx::cd
