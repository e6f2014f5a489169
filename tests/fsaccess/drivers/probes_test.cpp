/*
 * Checks that DetectDiscFileSystem names a disc's file system from signatures at fixed offsets,
 * and that it counts only those inside the bytes it is given. Each case places its marks in an
 * empty track and passes on the first sectors.
 */
#include "fsaccess/probes/disc_probes.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorx::test {
namespace {

using namespace std::string_view_literals;
using enum DiscFileSystem;

using Mark = std::pair<size_t, std::string_view>;

constexpr Mark kIso = {16 * 2048, "\1CD001\1"};
// The literal begins with a zero byte, so it needs the `sv` suffix: as a plain C string it would
// end there and mark nothing.
constexpr Mark kBoot = {17 * 2048, "\0CD001\1EL TORITO SPECIFICATION"sv};
constexpr Mark kSupplementary = {18 * 2048, "\2CD001\1"};
// The escape sequence by which a supplementary descriptor declares Joliet level 3; with "%/A" in
// its place the disc counts as plain ISO.
constexpr Mark kLevel3 = {18 * 2048 + 88, "%/E"};
constexpr Mark kApple1 = {512, "PM"};
constexpr Mark kApple2 = {1024, "PM"};

TEST(DiscProbes, NameTheKindBySignaturesWithinTheBuffer) {
  // Sectors are counted from 0, so 16 sectors end just before the ISO mark and 17 just before the
  // boot mark. A descriptor of type 255 ends the list, which hides the Joliet one behind it.
  const struct {
    size_t sectors;
    std::vector<Mark> marks;
    DiscFileSystem kind;
  } cases[] = {
      {16, {kIso}, Unknown},
      {17, {kIso, kBoot}, Iso},
      {18, {kIso, kBoot}, BootableIso},
      {32, {kIso, kBoot, kSupplementary, kLevel3}, BootableIsoJoliet},
      {32, {kIso, kBoot, kSupplementary, kLevel3, kApple1, kApple2}, IsoApple},
      {32, {kIso, kSupplementary, {kLevel3.first, "%/A"}}, Iso},
      {32, {kIso, {17 * 2048, "\xFF"}, kSupplementary, kLevel3}, Iso},
      {32, {kSupplementary, kLevel3}, Joliet},
      {32, {kBoot, kSupplementary, kLevel3}, BootableJoliet},
      {1, {kApple1}, Unknown},
      {1, {kApple1, kApple2}, Apple},
      {17, {{33920, "CDRFS"}}, Cdrfs},
      {2, {{2437, "*Adaptec DirectCD"}}, DirectCd},
      {1, {{389, "*CEQUADRAT PacketCD"}}, PacketCd},
  };
  for (const auto& test : cases) {
    // The track has room for every mark; cutting comes afterwards, so a mark may lie beyond the
    // part that is examined.
    std::vector<uint8_t> track(32 * 2048);
    for (const auto& [offset, bytes] : test.marks) std::ranges::copy(bytes, &track[offset]);
    EXPECT_EQ(DetectDiscFileSystem(ByteView(track).Sub(0, test.sectors * 2048)), test.kind)
        << "case " << &test - cases;
  }
}

}  // namespace
}  // namespace vorx::test
