// The headers of MPEG program streams as Video CD tracks carry them.
#include <gtest/gtest.h>

#include "formats/mpeg/bit_reader.h"
#include "formats/mpeg/program_stream.h"

namespace vorx::mpeg {
namespace {

using Bytes = std::vector<uint8_t>;

// Every width at every bit position, against the bits taken one at a time.
TEST(BitReader, ReadsFieldsAcrossByteEndsAndNothingPastTheEnd) {
  const Bytes bytes = {0xA5, 0x3C, 0xFF, 0x01, 0x80, 0x7E, 0x96, 0x0F};
  // Bits count from the most significant end of a byte: 0xA5 is 1010 0101, so bit 0 is 1 and bit 1
  // is 0.
  auto bit = [&](uint64_t at) { return (bytes[at / 8] >> (7 - at % 8)) & 1u; };
  for (uint32_t start = 0; start < 8 * bytes.size(); ++start) {
    // Width 0 must read as 0 without failing, and 32 is the widest field that is read
    // successfully. The second bound keeps the field inside the 64 bits, as reads past the end are
    // tested below.
    for (uint32_t width = 0; width <= 32 && start + width <= 8 * bytes.size(); ++width) {
      BitReader bits(bytes);
      bits.Skip(start);
      uint32_t expected = 0;
      for (uint32_t i = 0; i < width; ++i) expected = expected << 1 | bit(start + i);
      ASSERT_EQ(bits.Read(width), expected) << start << " " << width;
      ASSERT_FALSE(bits.failed());
    }
  }
  BitReader bits(bytes);
  bits.Skip(60);
  // Four bits are left, all ones, so a reader that handed out what remained would give 15 here
  // instead of 0.
  EXPECT_EQ(bits.Read(5), 0u);
  EXPECT_TRUE(bits.failed());
  EXPECT_EQ(bits.Read(1), 0u) << "a failed reader stays failed";
  // 64 bits are at hand, so this read is refused for its width and not for want of data.
  EXPECT_EQ(BitReader(bytes).Read(33), 0u);
}

TEST(PackHeader, ReadsTheClockOfBothVersionsAsWritten) {
  // The clock 0x1'2345'6789 needs 33 bits, so a field cut to 32 would show. In MPEG-2 that base is
  // multiplied by 300 and an extension added, of which 299 is the highest.
  for (const PackHeader pack : {PackHeader{.system_clock = 0x1'2345'6789, .mux_rate = 3528},
                                PackHeader{.mpeg2 = true,
                                .system_clock = 0x1'2345'6789ull * 300 + 299,
                                .mux_rate = 6972,
                                .stuffing = 3}}) {
    const Bytes bytes = pack.Write();
    ASSERT_EQ(bytes.size(), pack.Size());
    const auto parsed = PackHeader::Parse(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->mpeg2, pack.mpeg2);
    EXPECT_EQ(parsed->system_clock, pack.system_clock);
    EXPECT_EQ(parsed->mux_rate, pack.mux_rate);
    EXPECT_EQ(parsed->Size(), pack.Size());
    // Cut anywhere inside its fields, it is no header.
    for (size_t size = 0; size < (pack.mpeg2 ? 14u : 12u); ++size) {
      EXPECT_FALSE(PackHeader::Parse(ByteView(bytes).Sub(0, size))) << size;
    }
  }
}

TEST(PacketHeader, FindsTheTimeStampsBehindStuffingAndBufferSize) {
  // MPEG-1: two stuffing bytes, a buffer size, PTS 0x1'0000'0001 and DTS 3.
  const Bytes mpeg1 = {0, 0, 1, 0xE0, 0, 18, 0xFF, 0xFF, 0x60, 0x2E, 0x39, 0,
                       1, 0, 3, 0x11, 0, 1,  0,    7,    0xAA, 0xBB, 0xCC, 0xDD};
  // A time stamp is 33 bits in parts of 3, 15 and 15, with a marker bit after each part. 0x39 is
  // 0011 100 1, whose middle bits set bit 32, and the closing 0, 3 is 1 without its marker. The
  // DTS closes with 0, 7, which is 3.
  const auto video = PacketHeader::Parse(mpeg1, false);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->pts, 0x1'0000'0001);
  EXPECT_EQ(video->dts, 3);
  // 6 bytes up to the length, 2 of stuffing, 2 of buffer size and 5 for each time stamp make 20.
  // The length of 18 ends the packet at 24, which leaves 4.
  EXPECT_EQ(video->payload_offset, 20u);
  EXPECT_EQ(video->PayloadSize(), 4u);

  // MPEG-2 with flags 10: a PTS and no DTS.
  const Bytes mpeg2 = {0, 0, 1, 0xE0, 0, 10, 0x80, 0x80, 5, 0x21, 0, 1, 0, 0x0B, 0xAA, 0xBB};
  const auto only_pts = PacketHeader::Parse(mpeg2, true);
  ASSERT_TRUE(only_pts);
  EXPECT_EQ(only_pts->pts, 5);
  EXPECT_EQ(only_pts->dts, kNoTimeStamp);
  // 6 + 3 fixed bytes, and the 5 that the header length byte announces.
  EXPECT_EQ(only_pts->payload_offset, 14u);

  // No time stamps: 0x0F.
  const Bytes plain = {0, 0, 1, 0xC0, 0, 3, 0x0F, 0xFF, 0xF1};
  const auto audio = PacketHeader::Parse(plain, false);
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->pts, kNoTimeStamp);
  // The 0x0F ends the header, so the 0xFF behind it is payload and not stuffing.
  EXPECT_EQ(audio->payload_offset, 7u);
}

TEST(PacketHeader, StuffingThatRunsToTheEndIsNoHeader) {
  Bytes endless = {0, 0, 1, 0xE0, 0x08, 0x00};
  // 6 bytes plus the 0x0800 that the length claims: the packet is complete, and nothing but
  // stuffing fills it.
  endless.resize(2054, 0xFF);
  EXPECT_FALSE(PacketHeader::Parse(endless, false));
  // A header that claims more data than its packet has.
  const Bytes overlong = {0, 0, 1, 0xE0, 0, 3, 0x80, 0x80, 0xF0};
  // 0xF0 asks for 240 bytes of header data where the packet length leaves none.
  EXPECT_FALSE(PacketHeader::Parse(overlong, true));
  EXPECT_FALSE(PacketHeader::Parse(Bytes{0, 0, 1, 0xE0, 0}, false));
}

TEST(VideoPacketTimes, AreThoseOfTheFirstVideoPacketThatHasThem) {
  // MPEG-1: two stuffing bytes, a buffer size, PTS 0x1'0000'0001 and DTS 3.
  const Bytes stamped1 = {0,    0, 1, 0xE2, 0, 18,   0xFF, 0xFF, 0x60, 0x2E,
                          0x39, 0, 1, 0,    3, 0x11, 0,    1,    0,    7};
  const Bytes unstamped1 = {0, 0, 1, 0xE0, 0, 1, 0x0F};
  const Bytes stamped2 = {0, 0, 1, 0xE0, 0, 10, 0x80, 0x80, 5, 0x21, 0, 1, 0, 0x0B};
  const Bytes unstamped2 = {0, 0, 1, 0xE0, 0, 3, 0x80, 0x00, 0};
  // This holds a well-formed PTS of 5, so the stream id is what rules it out.
  const Bytes audio = {0, 0, 1, 0xC0, 0, 7, 0x21, 0, 1, 0, 0x0B};
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const struct {
    const char* name;
    Bytes bytes;
    bool mpeg2;
    int64_t pts, dts;  // 0 for none found
  } cases[] = {
      {"MPEG-1 behind one without times", join({unstamped1, stamped1}), false, 0x1'0000'0001, 3},
      {"MPEG-2 PTS only, behind flags 00", join({unstamped2, stamped2}), true, 5, kNoTimeStamp},
      {"an audio packet's times", audio, false, 0, 0},
      {"no start code", Bytes(22, 0xAA), false, 0, 0},
      {"a PTS cut short", Bytes(stamped1.begin(), stamped1.end() - 8), false, 0, 0},
      {"fewer bytes than a start code", Bytes{0, 0, 1}, false, 0, 0},
  };
  for (const auto& c : cases) {
    const auto times = FindVideoPacketTimes(c.bytes, c.mpeg2);
    // A PTS of 0 can stand for none found because no case expects a real one of 0.
    ASSERT_EQ(times.has_value(), c.pts != 0) << c.name;
    if (!times) continue;
    EXPECT_EQ(times->pts, c.pts) << c.name;
    EXPECT_EQ(times->dts, c.dts) << c.name;
  }
}

TEST(SystemHeader, ListsItsStreamsWithinItsLength) {
  const Bytes bytes = {0,    0,    1,    0xBB, 0,    12,   0x80, 0x1B, 0x83, 0x04, 0xE1,
                       0xFF, 0xE0, 0xE0, 0x2E, 0xC0, 0xC0, 0x20, 0xBD, 0xE0, 0x00};
  const auto header = SystemHeader::Parse(bytes);
  ASSERT_TRUE(header);
  // The length of 12 ends the header at byte 18, so the entry for 0xBD behind it is not listed.
  EXPECT_EQ(header->stream_ids, (std::vector<uint8_t>{0xE0, 0xC0}));
  EXPECT_TRUE(header->last_rate_byte_bit1);
  EXPECT_EQ(header->audio_bound, 1);
  EXPECT_EQ(header->video_bound, 1);
  EXPECT_FALSE(SystemHeader::Parse(ByteView(bytes).Sub(0, 17)));
}

TEST(SequenceHeader, NamesOnlyTheFrameRatesOfItsTable) {
  // 352 x 288, aspect code 12, and then the frame-rate code.
  const struct {
    uint8_t code;
    float rounded;
    uint32_t numerator;
  } cases[] = {{0, 0, 0},           {3, 25.0f, 25}, {4, 29.97f, 30000},
               {1, 23.976f, 24000}, {9, 0, 0},      {15, 0, 0}};
  for (const auto& c : cases) {
    // Width and height take 12 bits each, 0x160 and 0x120. The bit rate is the top 18 bits of 02
    // CE C0: 184000 >> 6 = 2875.
    const Bytes bytes = {
        0, 0, 1, 0xB3, 0x16, 0x01, 0x20, static_cast<uint8_t>(0xC0 | c.code), 0x02, 0xCE, 0xC0};
    const auto header = SequenceHeader::Parse(bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 352);
    EXPECT_EQ(header->height, 288);
    EXPECT_EQ(header->bit_rate, 2875u);
    // The floats are compared exactly: 30000 / 1001 is about 29.97003, so a quotient that was not
    // rounded would differ from 29.97f.
    EXPECT_EQ(header->GetRoundedFrameRate(), c.rounded) << int{c.code};
    EXPECT_EQ(header->GetFrameRate() ? header->GetFrameRate()->numerator : 0, c.numerator);
    EXPECT_FALSE(SequenceHeader::Parse(ByteView(bytes).Sub(0, 10)));
  }
}

TEST(AudioFrameHeader, ReadsLayerRateAndModeAndRefusesTheForbiddenBitRate) {
  const Bytes layer2 = {0xFF, 0xFD, 0xB0, 0x0C};  // MPEG-1 Layer II, 44.1 kHz, stereo
  const auto header = AudioFrameHeader::Parse(layer2);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->layer, AudioFrameHeader::kLayer2);
  EXPECT_EQ(header->SampleRate(), 44100u);
  EXPECT_EQ(header->channel_mode, AudioFrameHeader::kStereo);
  EXPECT_TRUE(header->bit28);
  // The top four bits of 0xF4 are the bit-rate index 15, the forbidden one.
  EXPECT_FALSE(AudioFrameHeader::Parse(Bytes{0xFF, 0xFD, 0xF4, 0x04}));
  EXPECT_FALSE(AudioFrameHeader::Parse(Bytes{0xFF, 0xFD, 0xB0}));
  const Bytes later = {0x00, 0xFF, 0x12, 0xFF, 0xF5, 0x70, 0xC0};  // MPEG-2, 22.05 kHz, single
  // The 0xFF at offset 1 is followed by 0x12, which does not complete the sync bits, so the search
  // must go on to offset 3.
  const auto found = AudioFrameHeader::Find(later, 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->SampleRate(), 22050u);
  EXPECT_EQ(found->channel_mode, AudioFrameHeader::kSingle);
}

// Bytes of little but 00 and 01, searched from every place, against a search byte by byte.
TEST(StartCodes, PrefixesAreFoundWhereverTheyLie) {
  Bytes bytes(77);
  uint32_t seed = 1;
  for (uint8_t& byte : bytes) {
    seed = seed * 1103515245 + 12345;
    // The high bits are taken because the low bits of such a generator repeat after short periods.
    // The fixed seed gives the same bytes on each run.
    byte = static_cast<uint8_t>((seed >> 16) % 3);  // 0, 1 or 2
  }
  for (size_t size = 0; size <= bytes.size(); ++size) {
    const ByteView view = ByteView(bytes).Sub(0, size);
    for (uint64_t from = 0; from <= size; ++from) {
      std::optional<uint64_t> expected;
      // The bound is the size of the view: a prefix cut by its end counts as absent, although the
      // array goes on behind it.
      for (uint64_t at = from; at + 3 <= size && !expected; ++at) {
        if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1) expected = at;
      }
      ASSERT_EQ(FindStartCodePrefix(view, from), expected) << size << " " << from;
    }
  }
}

TEST(StartCodes, AreFoundOnlyWhollyInside) {
  const Bytes bytes = {9, 0, 0, 1, 0xBA, 0, 0, 1};
  // The code starts at 1, and the result is the offset just behind its four bytes.
  EXPECT_EQ(FindStartCode(bytes, kPack), 5u);
  EXPECT_FALSE(FindStartCode(ByteView(bytes).Sub(0, 4), kPack));
  // The last three bytes are a prefix with no code byte after it.
  EXPECT_FALSE(FindStartCode(bytes, kEndCode));
  // The length counts the 0x0F, so 3 gives that byte and two of 0xFF, while 0 leaves out even the
  // 0x0F.
  EXPECT_EQ(WritePaddingPacket(3), (Bytes{0, 0, 1, 0xBE, 0, 3, 0x0F, 0xFF, 0xFF}));
  EXPECT_EQ(WritePaddingPacket(0), (Bytes{0, 0, 1, 0xBE, 0, 0}));
}

}  // namespace
}  // namespace vorx::mpeg
