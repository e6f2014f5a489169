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
    EXPECT_EQ(std::string(bytes.begin() + 10, bytes.begin() + 26), "HOLIDAY         ");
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
  EXPECT_FALSE(InfoDescriptor::Parse(ByteView(InfoDescriptor{}.Write()).Sub(0, 2047)));
}

TEST(EntriesDescriptor, StoresTracksAndTimesInBcd) {
  EntriesDescriptor entries{.kind = DiscKind::VideoCd,
                            .entries = {{2, 1000}, {3, 75 * 60 * 12 + 75 * 34 + 56}}};
  const Descriptor bytes = entries.Write();
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "ENTRYVCD");
  EXPECT_EQ(bytes[11], 2);  // entries
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 20),
            (std::vector<uint8_t>{0x02, 0x00, 0x15, 0x25, 0x03, 0x12, 0x36, 0x56}));
  const auto parsed = EntriesDescriptor::Parse(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->entries, entries.entries);

  const EntriesDescriptor svd{.kind = DiscKind::SuperVideoCd, .super_video_cd_id = true};
  const auto own_id = EntriesDescriptor::Parse(svd.Write());
  ASSERT_TRUE(own_id);
  EXPECT_TRUE(own_id->super_video_cd_id);
  Descriptor too_many = bytes;
  too_many[10] = 0x01;
  too_many[11] = 0xF5;  // 501
  EXPECT_FALSE(EntriesDescriptor::Parse(too_many));
  Descriptor no_time = bytes;
  no_time[14] = 0x6A;
  EXPECT_FALSE(EntriesDescriptor::Parse(no_time));
}

TEST(SuperVideoCdFiles, ListTracksAndSearchPoints) {
  const TracksDescriptor tracks{.tracks = {{75 * 61 + 3, 0x1C | 0x02}, {150, 0x18}}};
  const Descriptor track_bytes = tracks.Write();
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
  EXPECT_FALSE(SearchDescriptor::Parse(ByteView(search_bytes).Sub(0, 13 + 8)));

  // A file holds no more points than its count can name, and its size says so.
  const SearchDescriptor full{.blocks = std::vector<int32_t>(SearchDescriptor::kMaxPoints + 5, 7)};
  const std::vector<uint8_t> full_bytes = full.Write();
  EXPECT_EQ(full.Size(), SearchDescriptor::kHeaderSize + 3 * SearchDescriptor::kMaxPoints);
  ASSERT_GE(full_bytes.size(), full.Size());
  const auto parsed_full = SearchDescriptor::Parse(ByteView(full_bytes).Sub(0, full.Size()));
  ASSERT_TRUE(parsed_full);
  EXPECT_EQ(parsed_full->blocks.size(), SearchDescriptor::kMaxPoints);
}

}  // namespace
}  // namespace vorx::vcd
