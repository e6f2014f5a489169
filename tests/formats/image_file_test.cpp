#include "formats/image/image_file.h"

#include <gtest/gtest.h>

namespace vorx::image {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

TEST(ImageFile, FindsTheFirstChunkFromEitherFooter) {
  // "VOR5" and a 64-bit offset beyond 4 GiB.
  const std::vector<uint8_t> tail = Bytes({'V', 'O', 'R', '5', 0, 0, 0, 1, 0, 0, 0, 0x0C});
  EXPECT_EQ(ParseFooter(tail), 4294967308u);
  const std::vector<uint8_t> old = Bytes({0, 0, 0, 0, 'V', 'O', 'R', 'X', 0, 0, 0x10, 0});
  EXPECT_EQ(ParseFooter(old), 4096u);
  EXPECT_FALSE(ParseFooter(Bytes({'V', 'O', 'R', 'X', 0, 0, 0})));
  EXPECT_EQ(ParseFooter(WriteFooter(123456789012)), 123456789012u);
}

TEST(ImageFile, ReadsCueLinesOfEachFormAndIgnoresARemainder) {
  std::vector<uint8_t> body(20, 0);
  body[1] = 0x01;
  body[8 + 1] = 0x02;
  EXPECT_EQ(ParseCueEntries(chunk::kCuex, body).size(), 2u);

  // The middle form adds the binary track number, the whole one the block count.
  std::vector<uint8_t> whole(76, 0);
  whole[15] = 120;
  whole[23] = 7;
  const std::vector<CueEntry> full = ParseCueEntries(chunk::kCuez, whole);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].track_number, 120u);
  EXPECT_EQ(full[0].block_count, 7u);
  const std::vector<CueEntry> middle = ParseCueEntries(chunk::kCuey, whole);
  ASSERT_EQ(middle.size(), 4u);
  EXPECT_EQ(middle[0].track_number, 120u);
  EXPECT_EQ(middle[0].block_count, 0u);

  // The old form's time in BCD: 00:02:00 is block 0, 00:01:74 the one before.
  const std::vector<CueEntry> old =
      ParseCueEntries(chunk::kCues, Bytes({0x01, 0x12, 0x01, 0, 0, 0x00, 0x01, 0x74}));
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0].address, -1);
  EXPECT_EQ(old[0].track_number, 12u);

  const std::vector<CueEntry> lines = {{.control_adr = 0x41,
                                        .track_bcd = 0x01,
                                        .index_bcd = 0x01,
                                        .recording_state = 4,
                                        .address = -150}};
  EXPECT_EQ(ParseCueEntries(chunk::kCuex, WriteShortCueEntries(lines)), lines);
}

TEST(ImageFile, TakesADiscAtOnceDescriptionOfTheSizeOfItsTracksOnly) {
  DiscAtOnceSession session{.first_track = 1, .last_track = 3};
  session.tracks.resize(3);
  session.tracks[2] = {.block_size = 2352, .mode = 7, .index1_position = uint64_t{1} << 33};
  std::vector<uint8_t> body = WriteDiscAtOnceSession(session);
  ASSERT_EQ(body.size(), 148u);
  EXPECT_EQ(ParseDiscAtOnceSession(chunk::kDaox, body), session);
  body.pop_back();
  EXPECT_FALSE(ParseDiscAtOnceSession(chunk::kDaox, body));
  EXPECT_EQ(ParseDiscAtOnceSessionPart(chunk::kDaox, body)->tracks.size(), 2u);

  // The old form's positions have 32 bits.
  std::vector<uint8_t> old(22 + 30, 0);
  old[20] = old[21] = 5;
  old[22 + 18 + 3] = 0x10;
  const std::optional<DiscAtOnceSession> parsed = ParseDiscAtOnceSession(chunk::kDaoi, old);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->tracks[0].index0_position, 16u);
  old[21] = 4;  // no track
  EXPECT_FALSE(ParseDiscAtOnceSession(chunk::kDaoi, old));
}

TEST(ImageFile, WidensTheShortTrackListsAndWritesTheLongOne) {
  const std::vector<uint8_t> tinf = Bytes({0, 0, 0x10, 0, 0, 0, 0x20, 0, 0, 0, 0, 7, 9});
  const std::vector<TrackEntry> old = ParseTrackEntries(chunk::kTinf, tinf);
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0].file_offset, 4096u);
  EXPECT_EQ(old[0].length, 8192u);
  EXPECT_EQ(old[0].track_mode, 7u);
  EXPECT_EQ(old[0].start_block, 0u);

  const std::vector<TrackEntry> entries = {{.file_offset = uint64_t{5} << 32,
                                            .length = 2048,
                                            .track_mode = 0,
                                            .start_block = 11400,
                                            .recording_state = 2,
                                            .block_count = 1}};
  EXPECT_EQ(ParseTrackEntries(chunk::kEtn2, WriteTrackEntries(entries)), entries);
  EXPECT_TRUE(ParseTrackEntries(chunk::kSinf, tinf).empty());
}

TEST(ImageFile, EndsADescriptionWithItsEndAndFooter) {
  DescriptionWriter writer(4096);
  writer.Add(chunk::kMtyp, WriteWord(chunk::kMtyp, 0x10));
  const std::vector<uint8_t> area = writer.Finish();
  ASSERT_EQ(area.size(), 12u + 8u + 12u);
  const std::optional<ChunkHeader> first = ParseChunkHeader(area);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id, chunk::kMtyp);
  EXPECT_EQ(ParseWord(chunk::kMtyp, ByteView(area).Sub(8, 4)), 0x10u);
  EXPECT_EQ(ParseChunkHeader(ByteView(area).Sub(12))->id, chunk::kEnd);
  EXPECT_EQ(ParseFooter(area), 4096u);
  EXPECT_FALSE(ParseHfsData(Bytes({1, 0, 0})));
  EXPECT_EQ(ParseHfsData(Bytes({1, 0, 0, 0, 9}))->track_index, 1u);
}

}  // namespace
}  // namespace vorx::image
