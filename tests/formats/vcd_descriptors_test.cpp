// The files that describe a Video CD's tracks to a player.
#include <gtest/gtest.h>

#include "formats/vcd/descriptors.h"

namespace vorx::vcd {
namespace {

TEST(InfoDescriptor, NamesTheKindAlbumAndPalTracks) {
  for (const DiscKind kind : {DiscKind::VideoCd, DiscKind::SuperVideoCd}) {
    InfoDescriptor info{.kind = kind, .album = "HOLIDAY"};
    info.SetPal(0, true);
    info.SetPal(9, true);
    const Descriptor bytes = info.Write();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8),
              kind == DiscKind::VideoCd ? "VIDEO_CD" : "SUPERVCD");
    EXPECT_EQ(bytes[8], kind == DiscKind::VideoCd ? 2 : 1);
    // The album field is 16 bytes, filled up with spaces that Parse takes off again.
    EXPECT_EQ(std::string(bytes.begin() + 10, bytes.begin() + 26), "HOLIDAY         ");
    // The flags start at the lowest bit of byte 30: index 0 is bit 0 there, and index 9 is bit 1
    // of byte 31, hence 0x02.
    EXPECT_EQ(bytes[30], 0x01);
    EXPECT_EQ(bytes[31], 0x02);
    EXPECT_EQ(bytes[51], 8);  // offset multiplier
    const auto parsed = InfoDescriptor::Parse(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, kind);
    EXPECT_EQ(parsed->album, "HOLIDAY");
    EXPECT_TRUE(parsed->IsPal(0) && parsed->IsPal(9) && !parsed->IsPal(1));
    EXPECT_EQ(parsed->Write(), bytes);
  }
  Descriptor wrong = InfoDescriptor{}.Write();
  wrong[8] = 1;  // "VIDEO_CD" of version 1 is no kind that this reads
  EXPECT_FALSE(InfoDescriptor::Parse(wrong));
  // One byte short of a full descriptor of 2048.
  EXPECT_FALSE(InfoDescriptor::Parse(ByteView(InfoDescriptor{}.Write()).Sub(0, 2047)));
}

TEST(EntriesDescriptor, StoresTracksAndTimesInBcd) {
  EntriesDescriptor entries{.kind = DiscKind::VideoCd,
                            .entries = {{2, 1000}, {3, 75 * 60 * 12 + 75 * 34 + 56}}};
  const Descriptor bytes = entries.Write();
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "ENTRYVCD");
  EXPECT_EQ(bytes[11], 2);  // entries
  // Times are stored with 150 blocks, two seconds, added: 1000 becomes 1150, which is 15 seconds
  // and 25 blocks, and 12:34:56 becomes 12:36:56. In BCD the hex digits read as the decimal
  // number.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 20),
            (std::vector<uint8_t>{0x02, 0x00, 0x15, 0x25, 0x03, 0x12, 0x36, 0x56}));
  const auto parsed = EntriesDescriptor::Parse(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->entries, entries.entries);

  // A descriptor without entries still parses, so the id can be tested on its own.
  const EntriesDescriptor svd{.kind = DiscKind::SuperVideoCd, .super_video_cd_id = true};
  const auto own_id = EntriesDescriptor::Parse(svd.Write());
  ASSERT_TRUE(own_id);
  EXPECT_TRUE(own_id->super_video_cd_id);
  Descriptor too_many = bytes;
  too_many[10] = 0x01;
  // 501 entries of 4 bytes behind the first 12 would end at 2016, so the size of the file alone
  // does not rule this count out.
  too_many[11] = 0xF5;  // 501
  EXPECT_FALSE(EntriesDescriptor::Parse(too_many));
  Descriptor no_time = bytes;
  // Byte 14 holds the seconds of the first entry, and A is no decimal digit.
  no_time[14] = 0x6A;
  EXPECT_FALSE(EntriesDescriptor::Parse(no_time));
}

TEST(SuperVideoCdFiles, ListTracksAndSearchPoints) {
  const TracksDescriptor tracks{.tracks = {{75 * 61 + 3, 0x1C | 0x02}, {150, 0x18}}};
  const Descriptor track_bytes = tracks.Write();
  // The times of both tracks come first and their content bytes after them. Unlike in the entries,
  // nothing is added to the times: 75 * 61 + 3 is 01:01:03 and 150 is 00:02:00.
  EXPECT_EQ(std::vector<uint8_t>(track_bytes.begin() + 10, track_bytes.begin() + 19),
            (std::vector<uint8_t>{2, 0x01, 0x01, 0x03, 0x00, 0x02, 0x00, 0x1E, 0x18}));
  const auto parsed_tracks = TracksDescriptor::Parse(track_bytes);
  ASSERT_TRUE(parsed_tracks);
  EXPECT_EQ(parsed_tracks->tracks, tracks.tracks);

  const SearchDescriptor search{.blocks = {0, 600, 1200}};
  const std::vector<uint8_t> search_bytes = search.Write();
  EXPECT_EQ(search_bytes.size(), 2048u);
  EXPECT_EQ(std::string(search_bytes.begin(), search_bytes.begin() + 8), "SEARCHSV");
  const auto parsed_search = SearchDescriptor::Parse(search_bytes);
  ASSERT_TRUE(parsed_search);
  EXPECT_EQ(parsed_search->blocks, search.blocks);
  // Three points of 3 bytes need 9 bytes behind the first 13, so this cuts into the last point.
  EXPECT_FALSE(SearchDescriptor::Parse(ByteView(search_bytes).Sub(0, 13 + 8)));

  // A file holds no more points than its count can name, and its size says so.
  const SearchDescriptor full{.blocks = std::vector<int32_t>(SearchDescriptor::kMaxPoints + 5, 7)};
  const std::vector<uint8_t> full_bytes = full.Write();
  EXPECT_EQ(full.Size(), SearchDescriptor::kHeaderSize + 3 * SearchDescriptor::kMaxPoints);
  ASSERT_GE(full_bytes.size(), full.Size());
  // The cut at Size() drops any padding, which shows that Size() covers the points that were kept.
  const auto parsed_full = SearchDescriptor::Parse(ByteView(full_bytes).Sub(0, full.Size()));
  ASSERT_TRUE(parsed_full);
  EXPECT_EQ(parsed_full->blocks.size(), SearchDescriptor::kMaxPoints);
}

// Two tracks of 298 and 224 frames: the times add up, and each track's byte offset leads to its
// own points in the one table.
TEST(ScanDescriptor, LaysOutTheTracksAndTheirPoints) {
  // The running times have nothing added: 298 frames are 00:03:73, and 298 + 224 = 522 are
  // 00:06:72. The points have 150 added, so 451 is stored as 601, or 00:08:01. The offsets 6 and
  // 0x1E count from byte 24, where the track list starts: 24 + 6 = 30 is the first point, and 24 +
  // 30 = 54 lies 8 points of 3 bytes further on.
  const ScanDescriptor scan{.tracks = {{2, 298, {451, 471, 498, 498, 525, 552, 580, 607}},
                                       {3, 224, {792, 812, 839, 839, 866, 893}}}};
  const uint8_t expected[] = {
      'S',  'C',  'A',  'N',  '_',  'V',  'C',  'D',  0x01, 0x00, 0x00, 0x0e, 0x00, 0x02, 0x00,
      0x00, 0x00, 0x03, 0x73, 0x00, 0x06, 0x72, 0x00, 0x06, 0x02, 0x00, 0x06, 0x03, 0x00, 0x1e,
      0x00, 0x08, 0x01, 0x00, 0x08, 0x21, 0x00, 0x08, 0x48, 0x00, 0x08, 0x48, 0x00, 0x09, 0x00,
      0x00, 0x09, 0x27, 0x00, 0x09, 0x55, 0x00, 0x10, 0x07, 0x00, 0x12, 0x42, 0x00, 0x12, 0x62,
      0x00, 0x13, 0x14, 0x00, 0x13, 0x14, 0x00, 0x13, 0x41, 0x00, 0x13, 0x68};
  const std::vector<uint8_t> bytes = scan.Write();
  ASSERT_EQ(scan.Size(), sizeof expected);
  ASSERT_EQ(bytes.size(), 2048u);
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), bytes.begin()));
  EXPECT_EQ(ScanDescriptor::Parse(bytes), scan);

  // Offsets that leave the table, or a count of points past the file, are no scan information.
  for (const auto& [at, value] : {std::pair<size_t, uint8_t>{29, 0xff}, {11, 0x20}, {0, 'X'}}) {
    // The copy ends at Size() because the 32 points that 0x20 at byte 11 claims would fit into the
    // padded 2048 bytes. Byte 29 is the low half of the second track's offset.
    std::vector<uint8_t> bad(bytes.begin(), bytes.begin() + scan.Size());
    bad[at] = value;
    EXPECT_FALSE(ScanDescriptor::Parse(bad)) << at;
  }

  // Points that the 16-bit offsets could not reach are left out, and the count says so.
  const ScanDescriptor full{
      .tracks = {{2, 1, std::vector<int32_t>(ScanDescriptor::kMaxPoints, 7)}, {3, 1, {8, 9}}}};
  const std::vector<uint8_t> full_bytes = full.Write();
  const auto parsed_full = ScanDescriptor::Parse(ByteView(full_bytes).Sub(0, full.Size()));
  ASSERT_TRUE(parsed_full);
  EXPECT_EQ(parsed_full->tracks[0].blocks.size(), ScanDescriptor::kMaxPoints);
  // The first track uses up the whole allowance, so the second stays in the list without points.
  EXPECT_TRUE(parsed_full->tracks[1].blocks.empty());
}

}  // namespace
}  // namespace vorx::vcd
