// The codes are checked as a reader checks them, from the definitions of ECMA-130: by division and
// by syndromes, with nothing taken from the encoder.
#include "formats/cd/sector_codec.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/cd/empty_sector.h"
#include "formats/cd/sub_channel.h"
#include "tests/support/temp_folder.h"

namespace vorx::cd {
namespace {

using Sector = std::array<uint8_t, kRawSectorSize>;
using Bytes = std::vector<uint8_t>;

Bytes Part(std::span<const uint8_t> bytes, size_t from, size_t count) {
  return {bytes.begin() + from, bytes.begin() + from + count};
}

// The same seed has to give the same bytes, since a test calls this again to learn what it wrote
// before.
std::array<uint8_t, 2048> UserData(uint32_t seed) {
  std::array<uint8_t, 2048> data;
  std::ranges::copy(test::RandomBytes(data.size(), seed), data.begin());
  return data;
}

// Bytes and their EDC, least significant bit first, form a multiple of both factors.
bool HasValidEdc(const Bytes& codeword) {
  return std::ranges::all_of(std::array{0x18005u, 0x10007u}, [&](uint32_t factor) {
    uint32_t remainder = 0;
    for (const uint8_t byte : codeword) {
      for (int bit = 0; bit < 8; ++bit) {
        // Bits enter lowest first, the order in which the EDC is defined. Whenever bit 16 is set
        // the factor is subtracted, which keeps the remainder to 16 bits.
        remainder = remainder << 1 | (byte >> bit & 1);
        if (remainder & 0x10000) remainder ^= factor;
      }
    }
    return remainder == 0;
  });
}

// Tests a Reed-Solomon word with two parity bytes: the plain sum of its bytes and the sum weighted
// by powers of two both have to be zero in the field of 256 elements.
bool HasZeroSyndromes(const Bytes& vector) {
  unsigned sum = 0, weighted = 0;
  for (size_t i = 0; i < vector.size(); ++i) {
    unsigned term = vector[i];
    // The last byte has weight 1, the one before it 2, then 4 and so on. A doubling that leaves
    // eight bits is reduced by the field's polynomial, so 0x80 becomes 0x100 ^ 0x11D = 0x1D.
    for (size_t power = i + 1; power < vector.size(); ++power) {
      term <<= 1;
      if (term & 0x100) term ^= 0x11D;
    }
    sum ^= vector[i];
    weighted ^= term;
  }
  return sum == 0 && weighted == 0;
}

bool HasValidEcc(const Sector& sector) {
  for (const int plane : {0, 1}) {
    // The code runs over 16-bit words from byte 12 on, and the low and high bytes of the words
    // form two separate planes.
    const auto word = [&](int n) { return sector[12 + 2 * n + plane]; };
    for (int column = 0; column < 43; ++column) {
      Bytes p;
      // A P word is a column of 24 data bytes and 2 parity bytes, each 43 words after the one
      // before.
      for (int m = 0; m < 26; ++m) p.push_back(word(43 * m + column));
      if (!HasZeroSyndromes(p)) return false;
    }
    for (int diagonal = 0; diagonal < 26; ++diagonal) {
      Bytes q;
      // A Q word steps one row and one column at a time and wraps at 43 × 26 = 1118. It runs
      // through the P parity too, so an encoder has to finish P before it starts Q.
      for (int m = 0; m < 43; ++m) q.push_back(word((44 * m + 43 * diagonal) % 1118));
      // The Q parity follows in two rows of 26 words, at 1118 and 1144. The last byte is 12 + 2 ×
      // 1169 + 1 = 2351, the end of the sector.
      q.insert(q.end(), {word(43 * 26 + diagonal), word(44 * 26 + diagonal)});
      if (!HasZeroSyndromes(q)) return false;
    }
  }
  return true;
}

TEST(SectorCodec, ChecksumsHaveTheirPublishedCheckValues) {
  const Bytes digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(GenEDC(digits), 0x6EC2EDC4u);
  EXPECT_EQ(CalcSubChannelCRC(digits), 0xCE3C);
}

TEST(SectorCodec, Mode1SectorsPassAReadersChecks) {
  // Block 0 is at 00:02:00, 150 frames in. Block -151 lies one frame before 00:00:00 and wraps to
  // 99:59:74, and 359849 + 150 = 359999 is 79:59:74.
  const std::pair<int32_t, Bytes> headers[] = {
      {0, {0x00, 0x02, 0x00, 1}}, {-151, {0x99, 0x59, 0x74, 1}}, {359849, {0x79, 0x59, 0x74, 1}}};
  for (const auto& [block, header] : headers) {
    const auto data = UserData(block);
    Sector sector;
    // A byte the generator leaves alone would keep this pattern, so the zeros expected between EDC
    // and parity must really be written.
    sector.fill(0xAA);
    GenECCAndEDC_Mode1(data, block, sector);
    EXPECT_EQ(Part(sector, 0, 12), (Bytes{0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0}));
    EXPECT_EQ(Part(sector, 12, 4), header);
    EXPECT_EQ(Part(sector, 16, 2048), Part(data, 0, 2048));
    EXPECT_EQ(Part(sector, 2068, 8), Bytes(8));
    EXPECT_TRUE(HasValidEdc(Part(sector, 0, 2068)));
    EXPECT_TRUE(HasValidEcc(sector));

    sector[1000] ^= 1;
    EXPECT_FALSE(HasValidEdc(Part(sector, 0, 2068)) || HasValidEcc(sector));
  }
}

TEST(SectorCodec, Form1SectorsPassAReadersChecksAndCanBeRenewedInPlace) {
  Sector sector;
  GenECCAndEDC_Mode2Form1(UserData(1), kDataSubheader, 16, sector);
  EXPECT_EQ(Part(sector, 12, 12), (Bytes{0x00, 0x02, 0x16, 2, 0, 0, 8, 0, 0, 0, 8, 0}));

  // The sector without its sync and header: 8 bytes of subheader, 2048 of data, then EDC and
  // parity.
  const auto body = std::span(sector).subspan<16>();
  body[100] ^= 0xFF;
  // Source and target are the same buffer, so the data must come through in place. The damaged
  // byte is kept as new data, and is user byte 100 - 8 = 92.
  Convert2kToMode2Form1With2336(body.subspan<8, 2048>(), body.first<8>(), body);
  EXPECT_EQ(body[100] ^ 0xFF, UserData(1)[92]);
  EXPECT_TRUE(HasValidEdc(Part(body, 0, 2060)));
  // Form 1 parity is reckoned as if the four header bytes were zero, so that a sector can move
  // without new parity. The check needs them cleared.
  std::fill_n(&sector[12], 4, 0);
  EXPECT_TRUE(HasValidEcc(sector));

  std::array<uint8_t, kShortMode2SectorSize> cut;
  Convert2kToMode2Form1With2332(body.subspan<8, 2048>(), kDataSubheader, cut);
  // The shorter layout has to match the start of the longer one byte for byte.
  EXPECT_EQ(Part(cut, 0, cut.size()), Part(body, 0, cut.size()));
}

TEST(SectorCodec, EmptySectorsFollowTheTrackMode) {
  Sector sector;
  ASSERT_TRUE(GenRawEmptySector(sector, TRM_DATA_RAW_MODE1, 5));
  EXPECT_TRUE(sector[15] == 1 && HasValidEcc(sector));
  ASSERT_TRUE(GenRawEmptySector(sector, TRM_DATA_RAW_MODE2, 5));
  // Offset 16 skips sync and header; 8 bytes of subheader, 2048 of data and 4 of EDC make 2060.
  EXPECT_TRUE(sector[15] == 2 && HasValidEdc(Part(sector, 16, 2060)));
  ASSERT_TRUE(GenRawEmptySector(sector, TRM_AUDIO_NOPRE, 5));
  EXPECT_EQ(sector, Sector{});
  EXPECT_FALSE(GenRawEmptySector(sector, TRM_ILLEGAL_MODE, 5));
}

TEST(SubChannel, AnEmptyAudioSectorCarriesItsPositionInQ) {
  std::array<uint8_t, 2448> sector;
  sector.fill(0xAA);
  GenEmptyAudio96Sector(sector, 12, 0x2, 4500);
  Bytes q(12);
  for (int bit = 0; bit < 96; ++bit) {
    // Q is bit 6 of each of the 96 bytes after the audio, with the highest bit of each Q byte
    // first. Each bit is cleared once read, so the last check can demand zeros in the audio and
    // all other channels.
    q[bit / 8] |= (sector[2352 + bit] >> 6 & 1) << (7 - bit % 8);
    sector[2352 + bit] &= ~0x40;
  }
  // Control 2 and ADR 1 share the first byte, and track 12 is in decimal digits. Block 4500 + 150
  // is 01:02:00.
  EXPECT_EQ(Part(q, 0, 10), (Bytes{0x21, 0x12, 0x01, 0, 0, 0, 0, 0x01, 0x02, 0x00}));
  EXPECT_EQ(q[10] << 8 | q[11], CalcSubChannelCRC(Part(q, 0, 10)));
  EXPECT_EQ(Part(sector, 0, 2448), Bytes(2448));
}

TEST(SectorHeader, ReadsBackTheBlockFromItsTime) {
  // Minutes from 90 on stand for negative blocks. The two ends of that split are here: -45000 is
  // 90:02:00, and 404849 is 89:59:74, the last time read as positive.
  for (const int32_t block : {0, 1, -1, -150, -151, -45000, 4500, 404849}) {
    const SectorHeader header{block, 2};
    const auto parsed = SectorHeader::Parse(header.Write());
    ASSERT_TRUE(parsed) << block;
    EXPECT_EQ(parsed->block, block);
    EXPECT_EQ(parsed->mode, 2);
  }
  const std::array<uint8_t, 4> kFirstMode1Block = {0x00, 0x02, 0x00, 1};
  EXPECT_EQ((SectorHeader{0, 1}.Write()), kFirstMode1Block);
  // A digit above 9, second 60 and frame 75: each breaks one field of an otherwise valid header.
  const uint8_t kNoTimes[][4] = {{0x0A, 0, 0, 1}, {0, 0x60, 0, 1}, {0, 0, 0x75, 1}};
  for (const auto& bytes : kNoTimes) EXPECT_FALSE(SectorHeader::Parse(bytes));
  EXPECT_FALSE(SectorHeader::Parse(ByteView(kNoTimes[0]).Sub(0, 3)));
}

TEST(SubChannel, QReadsBackWhatWasWrittenAndRefusesDamage) {
  const SubChannelQ position{
      .control = 0x4, .track = 7, .index = 0, .track_frames = 149, .block = 90000};
  std::array<uint8_t, 12> bytes = position.Write();
  const auto parsed = SubChannelQ::Parse(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->control, 0x4);
  EXPECT_EQ(parsed->track, 7);
  EXPECT_EQ(parsed->index, 0);
  EXPECT_EQ(parsed->track_frames, 149u);
  EXPECT_EQ(parsed->block, 90000);
  // The lead-out's track code is no decimal number, so it has to pass both ways without being
  // converted like one.
  EXPECT_EQ(SubChannelQ::Parse(SubChannelQ{.track = SubChannelQ::kLeadOutTrack}.Write())->track,
            SubChannelQ::kLeadOutTrack);
  bytes[5] ^= 1;
  EXPECT_FALSE(SubChannelQ::Parse(bytes));
}

TEST(SubChannel, TheCheckValueCoversEveryByte) {
  std::array<uint8_t, 18> block = {1, 2, 3};
  SetSubQCRC(block);
  // Each byte is damaged in turn, the check value's own two included, and then restored, so the
  // block is whole again when the next round begins.
  for (uint8_t& byte : block) {
    EXPECT_TRUE(CheckSubQCRC(block));
    byte ^= 0x10;
    EXPECT_FALSE(CheckSubQCRC(block));
    byte ^= 0x10;
  }
}

}  // namespace
}  // namespace vorx::cd
