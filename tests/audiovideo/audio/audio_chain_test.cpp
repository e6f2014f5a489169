#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audiovideo/audio/audio_chain.h"
#include "audiovideo/audio/cross_fade_filter.h"
#include "foundation/bytes/endian.h"
#include "support/errors/error_list.h"
#include "tests/audiovideo/audio/memory_audio_item.h"

namespace vorx::test {
namespace {

constexpr uint32_t kSecond = 75;
constexpr size_t kFadeValues = 2 * kCdBytesPerSecond / 2;  // of a 2-second fade

TEST(CrossFadeMix, WeighsTheTailDownAndTheTrackUpWithoutOverflow) {
  struct Case {
    int16_t tail, track;
    uint32_t index, half;
    int16_t mixed;
  };
  for (const Case& c : {
           Case{1234, -555, 0, 176400, 1234},       // the first value is the tail's
           Case{32767, 32767, 1, 2, 32766},         // both at half weight
           Case{-32768, -32768, 1, 32768, -32768},  // rounds toward minus infinity
           Case{0, 32767, 176399, 176400, 32766},   // index × 32768 needs more than 32 bits
           Case{-32768, 32767, 88200, 176400, -1},  // halfway
       }) {
    EXPECT_EQ(CCrossFadeFilter::Mix(c.tail, c.track, c.index, c.half), c.mixed)
        << c.tail << " " << c.track << " " << c.index;
  }
}

// A block carries the weight from value to value: every value, from wherever the block starts,
// is the one value's mix, for fades shorter and longer than the weight's 32768 steps.
TEST(CrossFadeMix, MixesABlockAsEachValueAlone) {
  for (const uint32_t half : {1u, 3u, 1000u, 32768u, 40000u, 176400u}) {
    for (const uint32_t start : {0u, half / 3, half - std::min(half, 5000u)}) {
      SCOPED_TRACE(testing::Message() << half << " from " << start);
      const uint32_t count = std::min(half - start, 20000u);
      std::vector<uint8_t> tail(size_t{count} * 2), track(size_t{count} * 2);
      for (uint32_t i = 0; i < count; ++i) {
        WriteLittleEndian16(&tail[2 * i], static_cast<uint16_t>(PatternSample(start + i, 1)));
        WriteLittleEndian16(&track[2 * i], static_cast<uint16_t>(PatternSample(start + i, 2)));
      }
      const std::vector<uint8_t> before = track;
      CCrossFadeFilter::MixBlock(tail.data(), track.data(), count, start, half);
      uint32_t differing = 0;
      for (uint32_t i = 0; i < count; ++i) {
        const int16_t alone =
            CCrossFadeFilter::Mix(SampleOf(tail, i), SampleOf(before, i), start + i, half);
        if (SampleOf(track, i) != alone) ++differing;
      }
      EXPECT_EQ(differing, 0u);
    }
  }
}

// Two tracks of 10 seconds, the second fading in over the last two of the first.
struct FadedPair {
  FadedPair() {
    first.SetNextItem(&second);
    second.SetCrossFadeLength(2 * kSecond, kSecond, 1);
  }
  ~FadedPair() { DropTail(); }

  bool Prepare() { return first.PrepareFilters() && second.PrepareFilters(); }

  MemoryAudioItem first{10 * kSecond, 1};
  MemoryAudioItem second{10 * kSecond, 2};
};

void ExpectFadedInOverTheFirst(const std::vector<uint8_t>& second) {
  ASSERT_EQ(second.size(), 10u * kCdBytesPerSecond);
  const size_t tail_start = 8 * kCdBytesPerSecond / 2;  // in 16-bit values of the first
  for (size_t k : {size_t{0}, size_t{1}, kFadeValues / 2, kFadeValues - 1}) {
    const int16_t mixed =
        CCrossFadeFilter::Mix(PatternSample(tail_start + k, 1), PatternSample(k, 2),
                              static_cast<uint32_t>(k), kFadeValues);
    EXPECT_EQ(SampleOf(second, k), mixed) << k;
  }
  EXPECT_EQ(SampleOf(second, 0), PatternSample(tail_start, 1));
  for (size_t k : {kFadeValues, kFadeValues + 1, second.size() / 2 - 1}) {
    EXPECT_EQ(SampleOf(second, k), PatternSample(k, 2)) << k;
  }
}

TEST(CrossFade, MakesTheDiscShorterByTheFadeAndMixesTheOverlap) {
  FadedPair pair;
  ASSERT_TRUE(pair.Prepare());
  for (int pass = 0; pass < 2; ++pass) {  // a simulation, then the writing
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(ReadTrack(pair.first, first));
    EXPECT_EQ(first.size(), 8u * kCdBytesPerSecond);
    EXPECT_EQ(SampleOf(first, first.size() / 2 - 1), PatternSample(first.size() / 2 - 1, 1));
    ASSERT_TRUE(ReadTrack(pair.second, second));
    ExpectFadedInOverTheFirst(second);
    EXPECT_EQ(pair.second.GetFilterCount(), 0u);  // the fade is added for the transfer only
  }
}

// The middle of three tracks fades in over the first and leaves its own end, which its source
// goes on past, for the third to fade in over.
TEST(CrossFade, LeavesTheEndOfATrackThatFadedInForTheNext) {
  FadedPair pair;
  MemoryAudioItem third{10 * kSecond, 3};
  pair.second.SetNextItem(&third);
  pair.second.SetRange(CRational::FromFrames(0), CRational::FromFrames(9 * kSecond));
  third.SetCrossFadeLength(2 * kSecond, kSecond, 1);
  ASSERT_TRUE(pair.Prepare() && third.PrepareFilters());
  std::vector<uint8_t> first, second, last;
  ASSERT_TRUE(ReadTrack(pair.first, first));
  ASSERT_TRUE(ReadTrack(pair.second, second));
  ASSERT_TRUE(ReadTrack(third, last));
  EXPECT_EQ(second.size(), 7u * kCdBytesPerSecond);
  EXPECT_EQ(SampleOf(second, second.size() / 2 - 1), PatternSample(second.size() / 2 - 1, 2));
  const size_t tail_start = 7 * kCdBytesPerSecond / 2;
  for (size_t k : {size_t{0}, size_t{1}, kFadeValues / 3, kFadeValues - 1}) {
    EXPECT_EQ(SampleOf(last, k),
              CCrossFadeFilter::Mix(PatternSample(tail_start + k, 2), PatternSample(k, 3),
                                    static_cast<uint32_t>(k), kFadeValues))
        << k;
  }
  EXPECT_EQ(SampleOf(last, kFadeValues), PatternSample(kFadeValues, 3));
}

// Past the fade the track comes from its source as it is, and still ends where its range does.
TEST(CrossFade, EndsAFadedTrackWhereItsRangeEndsThoughItsSourceGoesOn) {
  FadedPair pair;
  pair.second.SetRange(CRational::FromFrames(0), CRational::FromFrames(6 * kSecond));
  ASSERT_TRUE(pair.Prepare());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadTrack(pair.first, bytes));
  bytes.assign(10 * kCdBytesPerSecond, 0);
  ASSERT_TRUE(pair.second.Open());
  uint32_t read = 0;
  ASSERT_TRUE(pair.second.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read));
  pair.second.Close();
  EXPECT_EQ(read, 6u * kCdBytesPerSecond);
  bytes.resize(read);
  EXPECT_EQ(SampleOf(bytes, bytes.size() / 2 - 1), PatternSample(bytes.size() / 2 - 1, 2));
}

TEST(CrossFade, FailsTheTrackWhenItsSourceFailsInOrAfterTheFade) {
  for (uint64_t fail_at : {uint64_t{100000}, uint64_t{5 * kCdBytesPerSecond}}) {
    FadedPair pair;
    pair.second.FailAt(fail_at);
    ASSERT_TRUE(pair.Prepare());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadTrack(pair.first, bytes));
    const ErrorMark mark;
    EXPECT_FALSE(ReadTrack(pair.second, bytes)) << fail_at;
    EXPECT_NE(GetLatestErrorDescription(true).find(u"pattern cannot be read"),
              std::u16string::npos);
  }
}

TEST(CrossFade, FadesOverNothingAfterAnEarlyCloseOrAnotherTrack) {
  for (bool early_close : {true, false}) {
    FadedPair pair;
    ASSERT_TRUE(pair.Prepare());
    std::vector<uint8_t> bytes(kCdBytesPerSecond);
    uint32_t read = 0;
    ASSERT_TRUE(pair.first.Open());
    ASSERT_TRUE(pair.first.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read));
    pair.first.Close();  // what is left in it is no overlap
    if (!early_close) {
      ASSERT_TRUE(ReadTrack(pair.first, bytes));
      pair.first.SetNextItem(nullptr);  // the tail was left for the second, which is not next
      MemoryAudioItem other(10 * kSecond, 2);
      other.SetCrossFadeLength(2 * kSecond, kSecond, 1);
      ASSERT_TRUE(other.PrepareFilters());
      KeepTail(std::vector<uint8_t>(kFadeValues * 2, 0x55), &pair.second);
      ASSERT_TRUE(ReadTrack(other, bytes));
    } else {
      ASSERT_TRUE(ReadTrack(pair.second, bytes));
    }
    for (size_t k : {size_t{0}, kFadeValues / 2}) {
      EXPECT_EQ(SampleOf(bytes, k), PatternSample(k, 2)) << k;
    }
  }
}

TEST(CrossFade, DropsTheTailOfABurnThatEnded) {
  FadedPair pair;
  ASSERT_TRUE(pair.Prepare());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadTrack(pair.first, bytes));
  DropTail();
  ASSERT_TRUE(ReadTrack(pair.second, bytes));
  EXPECT_EQ(SampleOf(bytes, 0), PatternSample(0, 2));
}

TEST(CrossFade, StopsItsReaderWhenClosedWhileTheReaderWaits) {
  FadedPair pair;
  ASSERT_TRUE(pair.Prepare());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadTrack(pair.first, bytes));
  ASSERT_TRUE(pair.second.Open());
  uint32_t read = 0;
  ASSERT_TRUE(pair.second.Read(bytes.data(), 4, &read));
  // The reader has filled its buffer by now or soon will, and waits for room.
  pair.second.Close();
  pair.second.ResetReader();
  SUCCEED();
}

}  // namespace
}  // namespace vorx::test
