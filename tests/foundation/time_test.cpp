/*
 * Checks conversions between calendar fields, second counts, file times, fractions and packed
 * playback times against fixed expected values. The calendar tests share a fixture that sets the
 * process-wide TZ variable before each test and sets it to UTC afterwards, so their local fields
 * don't depend on the machine's own zone. The fraction and playback tests need no fixture: they
 * build values, run the arithmetic and compare the stored parts, not just the value they stand
 * for.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "foundation/time/playback_time.h"
#include "foundation/time/portable_time.h"
#include "foundation/time/rational.h"

namespace vorx {
namespace {

// Five hours behind UTC, four in summer.
class PortableTime : public testing::Test {
  void SetUp() override { SetZone("TZ=EST5EDT"); }
  // TZ belongs to the whole process, so without this the tests that run later would inherit the
  // zone of the last one here.
  void TearDown() override { SetZone("TZ=UTC0"); }

 protected:
  static void SetZone(const char* assignment) {
    // putenv keeps the pointer and makes no copy, so the argument must outlive its use in the
    // environment. String literals do; a temporary string would not.
    putenv(const_cast<char*>(assignment));
    // Makes the C library read TZ again; changing the variable alone need not affect later
    // conversions.
    tzset();
  }
};

TEST_F(PortableTime, ConvertsAlikeInWinterAndSummer) {
  // The third number of a local time is the day of the week, with Sunday as 0: 1 July 2021 is a
  // Thursday, 4. The last case lies beyond 2147483647 seconds, so it fails if a 32-bit count is
  // used on the way.
  const struct {
    SystemTime local;
    int64_t seconds;
    int offset_minutes;
  } cases[] = {{{2004, 2, 0, 29, 12, 0, 0}, 1078074000, -300},
               {{2021, 7, 4, 1, 23, 30, 5}, 1625196605, -240},
               {{2040, 1, 0, 1, 0, 0, 0}, 2209006800, -300}};
  for (const auto& c : cases) {
    const CPortableTime time(c.local);
    EXPECT_EQ(time.GetTime64(), c.seconds);
    EXPECT_EQ(time.GetSystemTime(), c.local);
    EXPECT_EQ(time.GetUtcOffsetMinutes(), c.offset_minutes);
    // File times run at 10,000,000 ticks a second, and the constant is the tick count at second 0
    // of the 1970 count.
    EXPECT_EQ(time.GetFileTime().ticks, 116444736000000000u + c.seconds * 10000000);
    EXPECT_EQ(CPortableTime(time.GetFileTime()), time);
  }
}

TEST_F(PortableTime, HasUtcFieldsWhateverTheZone) {
  const CPortableTime time = CPortableTime::FromUtc(2004, 2, 29, 1, 2, 3);
  EXPECT_EQ(time.GetTime64(), 1078016523);
  const std::tm utc = time.GetUtcTm().value();
  // The C fields count years from 1900 and months from 0, so 2004 is 104 and February is 1. Day 59
  // of the year is 31 + 28, also counted from 0.
  EXPECT_EQ(std::tie(utc.tm_year, utc.tm_mon, utc.tm_mday, utc.tm_hour, utc.tm_wday, utc.tm_yday),
            std::tuple(104, 1, 29, 1, 0, 59));
  // 01:02 UTC on the 29th is 20:02 on the 28th five hours to the west, so the local day differs
  // from the UTC one.
  EXPECT_EQ(time.GetDay(), 28);
  EXPECT_EQ((time + CPortableTimeSpan(1, 0, 0, 0) - time).GetSeconds(), 86400);
}

// The same second, asked again after the zone has changed, has the new zone's fields.
TEST_F(PortableTime, FollowsAChangeOfZone) {
  const CPortableTime time = CPortableTime::FromUtc(2021, 7, 4, 12, 0, 0);
  // TZ counts hours west of UTC as positive, so "IST-5:30" lies east and gives +330 minutes, and
  // noon UTC becomes 17:30. The first zone returns at the end to show that nothing of the zones
  // between remains.
  for (const auto& [assignment, offset_minutes, hour] :
       {std::tuple("TZ=EST5EDT", -240, 8), std::tuple("TZ=UTC0", 0, 12),
        std::tuple("TZ=IST-5:30", 330, 17), std::tuple("TZ=EST5EDT", -240, 8)}) {
    SetZone(assignment);
    EXPECT_EQ(time.GetUtcOffsetMinutes(), offset_minutes) << assignment;
    EXPECT_EQ(time.GetLocalTm().value().tm_hour, hour) << assignment;
  }
}

// A zone that counts leap seconds puts its local fields 27 seconds away from the plain count.
TEST_F(PortableTime, ComesBackInAZoneWithLeapSeconds) {
  const SystemTime local{2021, 7, 0, 4, 12, 0, 0};
  for (const char* assignment : {"TZ=right/UTC", "TZ=UTC0", "TZ=right/UTC"}) {
    SetZone(assignment);
    // Asked twice, so that both the first conversion after a change of zone and a repeated one
    // must come back unchanged.
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(CPortableTime(local).GetSystemTime(), local) << assignment;
  }
}

TEST_F(PortableTime, OutOfRangeGivesTheDefaults) {
  for (const int64_t seconds : {int64_t{-1}, INT64_MIN, INT64_MAX}) {
    const CPortableTime time(seconds);
    // Month and day 0 occur in no real date, so a caller can tell these defaults from a converted
    // time.
    EXPECT_EQ(std::tuple(time.GetYear(), time.GetMonth(), time.GetDay()), std::tuple(2000, 0, 0));
    EXPECT_FALSE(time.GetUtcTm());
  }
  EXPECT_EQ(CPortableTime(1960, 1, 1, 0, 0, 0).GetTime64(), -1);
  EXPECT_EQ(CPortableTime(INT64_MIN).GetFileTime().ticks, 0u);
}

TEST(Rational, CalculatesWithoutRounding) {
  const CRational frame = CRational::FromFrames(1);
  // The parts are count, rate and flag. 1/75 is 588/44100, so adding 1/44100 gives 589 at the
  // finer rate. 75 does not divide 1000, so there the rates are multiplied: 1000/75000 + 75/75000.
  // Subtracting a zero leaves rate and flag as they were, and 1.5 seconds at rate 25 is 37.5, cut
  // to 37.
  const std::pair<CRational, CRational> cases[] = {
      {frame + CRational(1, 44100, 0), {589, 44100, 1}},
      {CRational(1, 44100, 0) - frame, {-587, 44100, 1}},
      {frame + CRational(1, 1000, 0), {1075, 75000, 0}},
      {CRational(5, 25, 0) + CRational(1, 25, 1), {6, 25, 0}},
      {frame - CRational(0, 1000, 0), {1, 75, 1}},
      {CRational::FromDecimalRate(10, 29.97), {1000, 2997, 100}},
      {CRational::FromSeconds(1.5, 25), {37, 25, 1}},
      {CRational::Load((-frame).Store()), {-1, 75, 1}},
  };
  const auto words = [](CRational r) { return std::tuple(r.GetCount(), r.GetRate(), r.GetFlag()); };
  for (const auto& [result, expected] : cases) EXPECT_EQ(words(result), words(expected));
}

TEST(Rational, OrdersByValueButEqualsByCount) {
  // 150 frames at 75 a second and 2 at rate 1 are both two seconds, so neither is less, yet they
  // are unequal because their counts and rates differ.
  const CRational frames = CRational::FromFrames(150), seconds(2, 1, 0);
  EXPECT_FALSE(frames < seconds || frames > seconds || frames == seconds);
  EXPECT_EQ(frames.RatioTo(seconds), 1);
  EXPECT_TRUE(CRational::FromFrames(-1) == CRational::Invalid());
  // 360000 frames are 4800 seconds, or 211680000 at rate 44100, so the right side is greater by
  // one step. Comparing by cross products needs 360000 * 44100, which overflows 32 bits.
  EXPECT_TRUE(CRational::FromFrames(360000) < CRational::FromFrames(211680001, 44100));
  EXPECT_EQ(CRational::FromFrames(360000).ToRate(44100), 211680000);
  EXPECT_EQ(CRational::Invalid().ToRate(75), -1);
}

TEST(PlaybackTime, IsReadFromItsStoredBytes) {
  // The stored order is hours, minutes, seconds, frames, two decimal digits to a byte. The last
  // byte also holds the rate code in its top two bits: 0xE7 is code 3 and the digits 0x27.
  const auto time = std::bit_cast<PlaybackTime>(std::array<uint8_t, 4>{0x01, 0x23, 0x45, 0xE7});
  EXPECT_TRUE(IsPlaybackTimeFrameRate(time, PlaybackFrameRate::Fps30));
  EXPECT_EQ((std::array{GetPlaybackTimeHourTens(time), GetPlaybackTimeHourUnits(time),
                        GetPlaybackTimeMinuteTens(time), GetPlaybackTimeMinuteUnits(time),
                        GetPlaybackTimeSecondTens(time), GetPlaybackTimeSecondUnits(time),
                        GetPlaybackTimeFrameTens(time), GetPlaybackTimeFrameUnits(time)}),
            (std::array<uint32_t, 8>{0, 1, 2, 3, 4, 5, 2, 7}));
}

TEST(PlaybackTime, CountsFramesAtItsOwnRate) {
  constexpr uint32_t kFps25 = static_cast<uint32_t>(PlaybackFrameRate::Fps25) << 6;
  constexpr uint32_t kFps30 = static_cast<uint32_t>(PlaybackFrameRate::Fps30) << 6;
  // As a number, the value has its hours in the top byte, so this is one hour: 3600 * 25 = 90000.
  EXPECT_EQ(PlaybackTimeToFrames(0x01000000 | kFps25), 90000u);
  EXPECT_EQ(PlaybackTimeToFrames(0x01000000), 0u);  // no rate code
  // 90000 / 30 is 3000 seconds, or 50 minutes, written as the decimal digits 0x50 in the minutes
  // byte.
  EXPECT_EQ(uint32_t{FramesToPlaybackTime(90000, 3)}, 0x00500000 | kFps30);
  EXPECT_EQ(uint32_t{FramesToPlaybackTime(29, 3)}, kFps30 | 0x29);
  // Code 2 stands for no usable rate here: the code is kept and the time stays zero.
  EXPECT_EQ(uint32_t{FramesToPlaybackTime(90000, 2)}, 2u << 6);
  const PlaybackTime a = 0x00012305 | kFps25;
  EXPECT_EQ(uint32_t{PlaybackTimeDifference(a, a)}, kFps25);
  // 1 minute 23 seconds and 5 frames are 83 * 25 + 5 = 2080 frames. One less is 2079, which is 83
  // seconds and 4 frames at the rate of the first operand.
  EXPECT_EQ(uint32_t{PlaybackTimeDifference(a, 0x00000001 | kFps30)}, 0x00012304 | kFps25);
}

}  // namespace
}  // namespace vorx
