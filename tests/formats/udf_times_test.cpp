#include <gtest/gtest.h>

#include <array>

#include "formats/udf/fields.h"

namespace vorx {
namespace {

constexpr size_t kTimestampSize = 12;  // ECMA-167 1/7.3
constexpr size_t kCentiseconds = 9;

// The centiseconds, hundreds of microseconds and microseconds of the field.
std::array<uint8_t, 3> PartsOfASecond(CPortableTime time) {
  std::array<uint8_t, kTimestampSize> field{};
  udf::WriteTimestamp(field.data(), time);
  return {field[kCentiseconds], field[kCentiseconds + 1], field[kCentiseconds + 2]};
}

TEST(UdfTimes, ThePartOfASecondIsKeptToTheMicrosecondUnlessTheTimeIsMoved) {
  const CPortableTime precise(1'577'934'245, 123'456'789);
  EXPECT_EQ(PartsOfASecond(precise), (std::array<uint8_t, 3>{12, 34, 56}));
  EXPECT_EQ(PartsOfASecond(CPortableTime(-1, 999'999'999)), (std::array<uint8_t, 3>{99, 99, 99}));
  EXPECT_EQ(PartsOfASecond(CPortableTime(INT64_MAX / 2, 500'000'000)),  // past the year 9999
            (std::array<uint8_t, 3>{0, 0, 0}));

  std::array<uint8_t, kTimestampSize> field{};
  udf::WriteTimestamp(field.data(), precise);
  EXPECT_EQ(udf::ReadTimestamp(ByteView(field.data(), field.size())),
            CPortableTime(precise.GetTime64(), 123'456'000));
  field[kCentiseconds] = 100;  // out of its range: the part of a second is not known
  EXPECT_EQ(udf::ReadTimestamp(ByteView(field.data(), field.size())),
            CPortableTime(precise.GetTime64()));
}

}  // namespace
}  // namespace vorx
