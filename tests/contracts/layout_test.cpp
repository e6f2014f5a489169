#include <gtest/gtest.h>

#include "contracts/compilation/layout_records.h"
#include "contracts/compilation/media_item.h"

namespace vorx {
namespace {

struct TrackRow {
  int32_t session;
  int32_t start;
  int32_t length;
  TRACKMODE mode;
};

class Layout : public CTrackInfo {
 public:
  Layout(std::initializer_list<TrackRow> rows) : rows_(rows) {}

  int32_t GetSessionCount() const override { return rows_.back().session; }
  int32_t GetFirstTrackOfSession(int32_t session) const override {
    return GetLastTrackOfSession(session - 1) + 1;
  }
  int32_t GetLastTrackOfSession(int32_t session) const override {
    return std::ranges::upper_bound(rows_, session, {}, &TrackRow::session) - rows_.begin();
  }
  int32_t GetTrackCount() const override { return rows_.size(); }
  int32_t GetFirstTrackNumber() const override { return 1; }
  int32_t GetLastTrackNumber() const override { return GetTrackCount(); }
  int32_t GetTrackNumber(int32_t i) const override { return i + 1; }
  int32_t GetTrackSession(int32_t i) const override { return rows_.at(i).session; }
  int32_t GetTrackStart(int32_t i) const override { return rows_.at(i).start; }
  int32_t GetTrackLength(int32_t i) const override { return rows_.at(i).length; }
  void SetTrackLength(int32_t i, int32_t length) override { rows_.at(i).length = length; }
  TRACKMODE GetTrackMode(int32_t i) const override { return rows_.at(i).mode; }
  uint8_t GetTrackControl(int32_t i) const override {
    return GetTrackMode(i) == TRM_AUDIO_NOPRE ? 0 : kDataControl;
  }
  uint8_t GetTrackInfoFlags(int32_t) const override { return 0; }

 private:
  std::vector<TrackRow> rows_;
};

std::string Describe(const CTrackInfo& disc) {
  const std::pair<bool, const char*> traits[] = {
      {disc.IsOneDataTrackPerSession(), "data "},   {disc.IsAudioOnlyLayout(), "audio "},
      {disc.IsAudioThenDataLayout(), "extra "},     {disc.IsDataThenAudioLayout(), "mixed "},
      {disc.IsMode2OnlyLayout(), "video "},         {disc.IsSpecialLayout(), "special "},
      {disc.HasFirstSessionGap11400(), "cd-gap "},  {disc.HasSessionGaps2048(), "plus-gap "},
      {disc.HasStandardSessionGaps(), "minus-gap "}};
  std::string text;
  for (const auto& [holds, name] : traits) text += holds ? name : "";
  return text;
}

TEST(TrackInfo, OnlyAdjacentDataTracksCanBeCompressed) {
  constexpr auto kData = TRM_DATA_MODE1;
  EXPECT_TRUE(
      TrackInfoCanBeCompressed(Layout{{1, 0, 9, kData}, {1, 9, 9, kData}, {2, 99, 9, kData}}));
  EXPECT_FALSE(TrackInfoCanBeCompressed(Layout{{1, 0, 9, kData}, {1, 16, 9, kData}}));
  EXPECT_FALSE(TrackInfoCanBeCompressed(Layout{{1, 0, 9, kData}, {1, 9, 9, TRM_AUDIO_NOPRE}}));
}

TEST(TrackInfo, RecognisesLayouts) {
  constexpr auto kData = TRM_DATA_MODE1;
  constexpr auto kAudio = TRM_AUDIO_NOPRE;
  constexpr auto kVideo = TRM_DATA_MODE2_2336;
  const std::pair<Layout, const char*> cases[] = {
      {{{1, 0, 1000, kData}}, "data "},
      {{{1, 0, 1000, kData}, {2, 12400, 10, kData}}, "data cd-gap "},
      {{{1, 0, 1000, kData}, {2, 3048, 10, kData}, {3, 5106, 10, kData}}, "data plus-gap "},
      {{{1, 0, 1000, kData}, {2, 3048, 10, kData}, {3, 5107, 10, kData}}, "data "},
      {{{1, 0, 1000, kData}, {2, 93952, 10, kData}}, "data minus-gap "},
      {{{1, 0, 300, kAudio}, {1, 450, 300, kAudio}}, "audio special cd-gap "},
      {{{1, 0, 300, kAudio}, {2, 9000, 300, kData}}, "extra special cd-gap "},
      {{{1, 0, 300, kData}, {1, 450, 300, kAudio}}, "mixed cd-gap "},
      {{{1, 0, 300, kVideo}, {1, 450, 300, kVideo}}, "video special cd-gap "},
  };
  for (const auto& [layout, traits] : cases) EXPECT_EQ(Describe(layout), traits);
}

TEST(TrackInfo, BorderZonesGrowOutwards) {
  EXPECT_EQ(NextSessionStart(1, 534015), 534016 + 28688);
  EXPECT_EQ(NextSessionStart(1, 534016), 534032 + 37904);
  EXPECT_EQ(NextSessionStart(2, 1267455), 1267456 + 7696);
  EXPECT_EQ(NextSessionStart(3, 1267456), 1267472 + 9744);
}

TEST(TrackProperties, SumsStayInsideTheRecord) {
  TrackProperties track = TrackProperties::Of(TRM_DATA_MODE1, 1000);
  track.last_index = 1'000'000;
  EXPECT_EQ(SumIndexLengths(track), 1150u);
  EXPECT_EQ(SumIndexLengthsAfterIndex0(track), 1000u);
  track.last_index = -1;
  EXPECT_EQ(SumIndexLengths(track), 0u);
}

std::vector<uint8_t> Daoi(uint8_t first_track, uint8_t last_track, size_t entries) {
  std::vector<uint8_t> body(22 + 30 * entries);
  body[20] = first_track;
  body[21] = last_track;
  return body;
}

TEST(LayoutRecords, WidensTheOlderSessionRecord) {
  std::vector<uint8_t> body = Daoi(3, 4, 2);
  WriteBigEndian16(&body[52 + 12], 2352);
  WriteBigEndian32(&body[52 + 26], 0xF0000001);
  const std::optional<DaoInfoRecord> record = ConvertDaoiToDaoInfo(body);
  ASSERT_TRUE(record);

  const ByteView bytes(reinterpret_cast<const uint8_t*>(&*record), sizeof *record);
  EXPECT_EQ(bytes.Be32(0), 22u + 2 * 42);
  EXPECT_EQ(bytes.Be16(64 + 12), 2352);
  EXPECT_EQ(bytes.Be64(64 + 34), 0xF0000001u);

  DaoInfoRecord copy;
  EXPECT_TRUE(CopySelfSizedRecord(copy, bytes));
  EXPECT_EQ(copy.last_track, 4);
}

TEST(LayoutRecords, RefusesSizesAndCountsThatDoNotFit) {
  EXPECT_FALSE(ConvertDaoiToDaoInfo(Daoi(1, 3, 2)));
  EXPECT_FALSE(ConvertDaoiToDaoInfo(Daoi(1, 157, 157)));
  EXPECT_TRUE(ConvertDaoiToDaoInfo(Daoi(9, 1, 0)));

  DaoInfoRecord target;
  for (const auto& [stated, actual] : {std::pair(21, 100), {101, 100}, {6575, 7000}}) {
    std::vector<uint8_t> source(actual);
    WriteBigEndian32(source.data(), stated);
    EXPECT_FALSE(CopySelfSizedRecord(target, source)) << stated;
  }
}

TEST(LayoutRecords, CueLinesHoldBcdOrPointCodes) {
  for (const auto& [track, byte] :
       {std::pair(42u, 0x42), {120u, 0x99}, {0xA1u, 0xA1}, {0xAAu, 0xAA}}) {
    const DaoLayoutInfo line = InitCueRecord(0x41, track, 12, -150);
    EXPECT_EQ(line.track_bcd, byte);
    EXPECT_EQ(line.GetTrackNumber(), track);
    EXPECT_EQ(line.index_bcd, 0x12);
    EXPECT_EQ(int32_t{line.address}, -150);
  }
}

}  // namespace
}  // namespace vorx
