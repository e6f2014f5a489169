/*
 * Exercises the arithmetic and bookkeeping that MemoryAudioItem takes from CAbstractAudioItem:
 * ranges, cross-fades, index marks, track information, CD texts and plain reading. Each test
 * builds its own items, sets a range, marks, flags or a successor, and then checks the positions,
 * TrackProperties or bytes that follow. The source is a computed pattern, so what is read can be
 * checked against PatternSample without a file. Positions are counted in CD frames, 75 to the
 * second, and the second constructor argument just seeds the pattern.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/audiovideo/audio/memory_audio_item.h"

namespace vorx::test {
namespace {

constexpr int32_t kSecond = 75;

CRational Seconds(int32_t seconds) { return CRational::FromFrames(seconds * kSecond); }

// Four seconds are 300 frames. The range 100-100 therefore ends at 100 + 300 = 400, while in a
// source of 350 frames the end stops at 350. GetStartTime works from the end that was set, not the
// clamped one: for 200-350 it gives 350 - 300 = 50, and it does not go below 0.
TEST(AudioItemRange, LastsAtLeastFourSecondsWithinItsSource) {
  struct Case {
    uint32_t source_frames;
    int32_t start, end;
    int32_t clamped_end, start_time;
  };
  for (const Case& c : {
           Case{6000, 100, 100, 400, 0},  // start = end: 4 seconds from the start
           Case{6000, 0, 3000, 3000, 0}, Case{350, 100, 300, 350, 0},  // but never past the source
           Case{6000, 200, 350, 500, 50},  // a start less than 4 s before the end moves back
       }) {
    MemoryAudioItem item(c.source_frames, 1);
    ASSERT_TRUE(item.SetRange(CRational::FromFrames(c.start), CRational::FromFrames(c.end)));
    EXPECT_EQ(ToCdFrames(item.GetClampedEnd()), c.clamped_end) << c.start << "-" << c.end;
    EXPECT_EQ(ToCdFrames(item.GetStartTime()), c.start_time) << c.start << "-" << c.end;
  }
}

// The length of the fade belongs to the second item but shortens the first, so it is set on
// `second` and read from `first`.
TEST(AudioItemRange, EndsWhereItsSuccessorFadesInButAfterFourSeconds) {
  MemoryAudioItem first(60 * kSecond, 1);
  MemoryAudioItem second(60 * kSecond, 2);
  first.SetNextItem(&second);
  // Having a successor shortens nothing as long as no fade is set.
  EXPECT_EQ(first.GetEffectiveEnd().GetCount(), 60 * kSecond);
  second.SetCrossFadeLength(10 * kSecond, kSecond, 1);
  EXPECT_EQ(first.GetEffectiveEnd().GetCount(), 50 * kSecond);
  // A fade of 58 seconds would leave 2 of the 60, so the four-second minimum decides the end.
  second.SetCrossFadeLength(58 * kSecond, kSecond, 1);
  EXPECT_EQ(first.GetEffectiveEnd().GetCount(), 4 * kSecond);
  // A fade longer than the fading track itself is cut to it.
  ASSERT_TRUE(second.SetRange(Seconds(0), Seconds(20)));
  // The fade is still set to 58 seconds, but the range now leaves 20 to fade, and the first track
  // ends at 60 - 20 = 40.
  EXPECT_EQ(second.GetEffectiveCrossFade().GetCount(), 20 * kSecond);
  EXPECT_EQ(first.GetEffectiveEnd().GetCount(), 40 * kSecond);
}

TEST(AudioItemRange, RefusesARangePastTheSourceOrBackwards) {
  MemoryAudioItem item(10 * kSecond, 1);
  ASSERT_TRUE(item.SetRange(Seconds(1), Seconds(9)));
  // A refused range must leave the earlier one whole; the start and end read below are still 1 and
  // 9 seconds.
  EXPECT_FALSE(item.SetRange(Seconds(1), Seconds(11)));
  EXPECT_FALSE(item.SetRange(Seconds(5), Seconds(4)));
  EXPECT_EQ(item.GetRangeStart().GetCount(), kSecond);
  EXPECT_EQ(item.GetRangeEnd().GetCount(), 9 * kSecond);
}

// The item is one block long, yet the conversions are not limited by its length. 2,000,000 frames
// of 2352 bytes exceed what 32 bits hold, an invalid time counts as 0 bytes, and 4703 bytes, one
// short of two blocks, round down to one frame.
TEST(AudioItemRange, ConvertsTimesAndBytesInSixtyFourBits) {
  MemoryAudioItem item(1, 1);
  EXPECT_EQ(item.TimeToBytes(CRational::FromFrames(75)), 176400u);
  EXPECT_EQ(item.TimeToBytes(CRational(1, 1, 0)), 176400u);
  EXPECT_EQ(item.TimeToBytes(CRational::FromFrames(2'000'000)), 4'704'000'000u);
  EXPECT_EQ(item.TimeToBytes(CRational::Invalid()), 0u);
  EXPECT_EQ(item.BytesToTime(4703).GetCount(), 1);
  EXPECT_EQ(item.BytesToTime(4703).GetRate(), 75);
}

TrackProperties InfoOf(MemoryAudioItem& item) {
  TrackProperties track;
  item.GetTrackInfo(track);
  return track;
}

// last_index is inclusive, hence the + 1. Entry 0 is the pause and entry 1 the stretch from the
// start of the track to its first mark.
std::vector<uint32_t> IndexLengths(const TrackProperties& track) {
  return {track.index_blocks.begin(), track.index_blocks.begin() + track.last_index + 1};
}

TEST(AudioTrackInfo, GivesThePauseAndOneLengthPerIndex) {
  MemoryAudioItem item(60 * kSecond, 1);
  item.SetPause(CRational::FromFrames(300));
  item.SetISRC("USRC17607839");
  // The marks are given out of order and come out sorted: 10 s, another 10 s, then the remaining
  // 40 s, which is 750 + 750 + 3000 = 4500 blocks.
  ASSERT_TRUE(item.SetIndexMarks({Seconds(20), Seconds(10)}));
  const TrackProperties track = InfoOf(item);
  EXPECT_EQ(track.mode, TRM_AUDIO_NOPRE);
  EXPECT_EQ(std::string(track.isrc.begin(), track.isrc.end()), "USRC17607839");
  EXPECT_EQ(IndexLengths(track), (std::vector<uint32_t>{300, 750, 750, 3000}));
  EXPECT_EQ(track.control, 0);

  *item.GetTrackFlagWord() = 1;
  // The flag word is written through the pointer and takes effect the next time the information is
  // filled in.
  EXPECT_EQ(InfoOf(item).control, 0x02);
  EXPECT_EQ(InfoOf(item).data_mode, TrackProperties::kCopyPermitted);
}

TEST(AudioTrackInfo, LeavesOutMarksThatWouldGiveNoLength) {
  MemoryAudioItem item(60 * kSecond, 1);
  ASSERT_TRUE(item.SetRange(Seconds(5), Seconds(60)));
  // Repeated, at the start, before it, at the end and after it.
  ASSERT_TRUE(item.SetIndexMarks(
      {Seconds(30), Seconds(30), Seconds(5), Seconds(1), Seconds(60), Seconds(70)}));
  // Just the mark at 30 seconds survives. It splits the range 5-60 into 25 and 30 seconds, behind
  // the default pause of 150 blocks.
  EXPECT_EQ(IndexLengths(InfoOf(item)), (std::vector<uint32_t>{150, 25 * 75, 30 * 75}));
}

// Ninety-eight marks split a track into indexes 1 to 99, the highest a CD allows. The mark at 99
// seconds lies well inside the 600-second source, so it is refused for the count alone.
TEST(AudioTrackInfo, RefusesMoreThanNinetyEightMarks) {
  MemoryAudioItem item(600 * kSecond, 1);
  std::vector<CRational> marks;
  for (int32_t mark = 1; mark <= 98; ++mark) marks.push_back(Seconds(mark));
  ASSERT_TRUE(item.SetIndexMarks(marks));
  EXPECT_EQ(InfoOf(item).last_index, 99);
  EXPECT_FALSE(item.AddIndexMark(Seconds(99)));
  EXPECT_EQ(item.GetIndexMarks().size(), 98u);
}

// With a record word the last index loses 150 blocks: 4500 - 150 = 4350. For the five-second track
// 375 - 150 = 225 would be too short, so it is raised to 300.
TEST(AudioTrackInfo, EndsAPauseEarlyForARecordWordAndStillLastsFourSeconds) {
  MemoryAudioItem item(60 * kSecond, 1);
  item.SetTrackRecordWord(1);
  EXPECT_EQ(IndexLengths(InfoOf(item)), (std::vector<uint32_t>{150, 60 * 75 - 150}));
  EXPECT_EQ(InfoOf(item).record_word, 1);

  MemoryAudioItem short_one(5 * kSecond, 1);
  short_one.SetTrackRecordWord(1);
  EXPECT_EQ(IndexLengths(InfoOf(short_one)), (std::vector<uint32_t>{150, 300}));
}

// A fixed text for a disc of one track. Track indexes count from 0 here, whereas the item's track
// number counts from 1.
class TestCdText final : public CAbstractCDTextInfo {
 public:
  std::u16string_view GetAlbumTitle() const override { return u"Album"; }
  std::u16string_view GetAlbumArtist() const override { return u"Band"; }
  int32_t GetTrackCount() const override { return 1; }
  std::u16string_view GetTrackTitle(int32_t index) const override {
    return index == 0 ? u"Song" : u"";
  }
  std::u16string_view GetTrackArtist(int32_t index) const override {
    return index == 0 ? u"Singer" : u"";
  }
  std::span<const uint8_t> GetPackBuffer() override { return {}; }
  bool AddTrack(std::u16string_view, std::u16string_view, std::u16string_view, int32_t) override {
    return false;
  }
  bool InsertTrack(int32_t, std::u16string_view, std::u16string_view, std::u16string_view,
                   int32_t) override {
    return false;
  }
  std::unique_ptr<CAbstractCDTextInfo> Clone() const override {
    return std::make_unique<TestCdText>();
  }
};

TEST(AudioItemCdText, TakesTheTextsOfItsTrackNumberOnly) {
  TestCdText text;
  MemoryAudioItem item(60 * kSecond, 1);
  EXPECT_FALSE(item.SetCDText(nullptr));
  ASSERT_TRUE(item.SetCDText(&text));
  EXPECT_NE(item.GetCDText(), nullptr);
  // The item keeps the text object even without a track number, but takes no title from it.
  EXPECT_EQ(item.GetTrackTitle(), u"");

  item.SetCDTextTrackNumber(1);
  // The text is set again after the number, because the titles are looked up when the text is set.
  // Track number 1 reads index 0.
  ASSERT_TRUE(item.SetCDText(&text));
  EXPECT_EQ(item.GetTrackTitle(), u"Song");
  EXPECT_EQ(item.GetTrackArtist(), u"Singer");
  EXPECT_EQ(item.GetAlbumText(), u"Band - Album");
}

TEST(AudioItemRead, ReadsTheSourceDirectlyWithoutACrossFade) {
  MemoryAudioItem item(5 * kSecond, 3);
  ASSERT_TRUE(item.PrepareFilters());
  std::vector<uint8_t> bytes;
  // Pieces of 100000 bytes are not whole blocks, so the 882000 bytes arrive in eight full pieces
  // and one of 82000, and the joins fall inside blocks.
  ASSERT_TRUE(ReadTrack(item, bytes, 100000));
  ASSERT_EQ(bytes.size(), 5u * kCdBytesPerSecond);
  // The first two values and the very last one, as there are two bytes to a value.
  for (size_t index : {size_t{0}, size_t{1}, bytes.size() / 2 - 1}) {
    EXPECT_EQ(SampleOf(bytes, index), PatternSample(index, 3));
  }
  EXPECT_EQ(item.GetFilterCount(), 0u);
}

TEST(AudioItemRead, FailsWhenTheSourceFails) {
  MemoryAudioItem item(5 * kSecond, 3);
  // The source still delivers the bytes before 100000 and fails at the next call, so the error
  // comes in the middle of the track.
  item.FailAt(100000);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(ReadTrack(item, bytes));
  EXPECT_NE(GetLatestErrorDescription(true).find(u"pattern cannot be read"), std::u16string::npos);
}

}  // namespace
}  // namespace vorx::test
