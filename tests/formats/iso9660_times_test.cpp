#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "formats/iso9660/fields.h"

namespace vorx {
namespace {

using iso9660::kLongTimeSize;
using iso9660::kShortTimeSize;

// Year since 1900, month, day, hour, minute, second and zone: in UTC, the zone is 0.
using ShortFields = std::array<uint8_t, kShortTimeSize>;

ShortFields WrittenShort(CPortableTime time) {
  ShortFields field{};
  iso9660::WriteShortTime(field.data(), time);
  return field;
}

std::string WrittenLong(CPortableTime time) {
  std::array<uint8_t, kLongTimeSize> field{};
  iso9660::WriteLongTime(field.data(), time);
  return {field.begin(), field.end() - 1};
}

// Times without local fields are written in UTC; those outside a field's years become the nearest
// one that it holds, never a date of zeros.
TEST(Iso9660Times, EveryTimeBecomesTheNearestThatTheFieldHolds) {
  const struct {
    CPortableTime time;
    ShortFields short_time;
    const char* long_time;
  } kCases[] = {
      {CPortableTime::FromUtc(1960, 6, 15, 12, 34, 56),
       {60, 6, 15, 12, 34, 56, 0},
       "1960061512345600"},
      {CPortableTime::FromUtc(1850, 7, 2, 3, 4, 5), {0, 1, 1, 0, 0, 0, 0}, "1850070203040500"},
      {CPortableTime::FromUtc(3500, 3, 1, 10, 0, 0),
       {255, 12, 31, 23, 59, 59, 0},
       "3500030110000000"},
      {CPortableTime(INT64_MIN / 2), {0, 1, 1, 0, 0, 0, 0}, "0001010100000000"},
      {CPortableTime(INT64_MAX / 2), {255, 12, 31, 23, 59, 59, 0}, "9999123123595900"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.long_time);
    EXPECT_EQ(WrittenShort(c.time), c.short_time);
    EXPECT_EQ(WrittenLong(c.time), c.long_time);
  }
  // A time with local fields is clamped whole too, in whatever zone this runs.
  const ShortFields late = WrittenShort(CPortableTime::FromUtc(2200, 3, 1, 10, 0, 0));
  EXPECT_EQ(std::vector<uint8_t>(late.begin(), late.end() - 1),
            std::vector<uint8_t>({255, 12, 31, 23, 59, 59}));
  const ShortFields old = WrittenShort(kCases[0].time);
  EXPECT_EQ(iso9660::ReadShortTime(ByteView(old.data(), old.size())), kCases[0].time);
}

// A writer remembers the last times it put into the calendar; whatever comes next, each field is
// what the time alone gives.
TEST(Iso9660Times, AWriterOfShortTimesWritesEachTimeAsItIs) {
  const CPortableTime a = CPortableTime::FromUtc(2001, 2, 3, 4, 5, 6);
  const CPortableTime b = CPortableTime::FromUtc(1999, 12, 31, 23, 59, 59);
  const CPortableTime c = CPortableTime::FromUtc(1850, 7, 2, 3, 4, 5);  // clamped
  iso9660::ShortTimeWriter writer;
  for (const CPortableTime time : {a, a, b, a, c, c, b, a, b, c, a, c, b}) {
    ShortFields field{};
    writer.Write(field.data(), time);
    EXPECT_EQ(field, WrittenShort(time));
  }
  iso9660::ShortTimeWriter blank(iso9660::ShortTimeWriter::Fields::Blank);
  ShortFields field{};
  blank.Write(field.data(), a);
  EXPECT_EQ(field, ShortFields{});
}

}  // namespace
}  // namespace vorx
