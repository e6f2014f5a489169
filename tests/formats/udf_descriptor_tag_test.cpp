/*
 * Checks the tag that heads a UDF descriptor: its CRC, its checksum, and how an anchor built by
 * MakeAnchor is refused once a byte is changed and accepted again after it is finalized.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "formats/udf/descriptor_tag.h"

namespace vorx {
namespace {

std::vector<uint8_t> MakeAnchor() {
  std::vector<uint8_t> sector(kUdfAnchorSize);
  std::iota(sector.begin(), sector.end(), uint8_t{0});
  WriteUdfTag(sector, {.identifier = kUdfAnchorIdentifier, .version = 2, .location = 256});
  return sector;
}

TEST(UdfTag, CrcMatchesThePublishedValues) {
  const std::vector<uint8_t> digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(UdfCrc(digits), 0x31C3);
  EXPECT_EQ(UdfCrc(std::vector<uint8_t>{0x70, 0x6A, 0x77}), 0x3299);  // ECMA-167 1/7.2.6
}

TEST(UdfTag, AnyChangedByteSpoilsAnAnchorUntilItIsFinalized) {
  EXPECT_TRUE(CUDF_AnchorVolumeDescriptor(MakeAnchor()).IsValid());
  // These hit the checksum, the CRC, the location, and the first and last byte of the body.
  for (const size_t at : {4, 8, 12, 16, 511}) {
    auto sector = MakeAnchor();
    ++sector[at];
    EXPECT_FALSE(IsIntactUdfDescriptor(sector)) << at;
    CUDF_AnchorVolumeDescriptor anchor(sector);
    EXPECT_FALSE(anchor.IsValid()) << at;
    EXPECT_TRUE(IsIntactUdfDescriptor(anchor.FinalizeAndSerialize())) << at;
    EXPECT_TRUE(anchor.IsValid()) << at;
  }
}

TEST(UdfTag, AnchorNeedsItsIdentifierAndACrcLengthThatFits) {
  // The body has 512 - 16 = 496 bytes, so a CRC length of 497 runs one past the sector.
  const struct {
    uint16_t identifier, crc_length;
    bool valid;
  } kCases[] = {{2, 0, true}, {2, 497, false}, {1, 0, false}};
  for (const auto& c : kCases) {
    auto sector = MakeAnchor();
    WriteLittleEndian16(&sector[0], c.identifier);
    WriteLittleEndian16(&sector[10], c.crc_length);
    // The checksum is renewed so that a refusal comes from the field under test.
    sector[4] = UdfTagChecksum(sector);
    EXPECT_EQ(CUDF_AnchorVolumeDescriptor(sector).IsValid(), c.valid) << c.crc_length;
  }
}

}  // namespace
}  // namespace vorx
