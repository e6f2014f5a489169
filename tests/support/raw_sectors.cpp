/*
 * Makes raw Mode 1 sectors by passing seeded random user data through the sector codec, block by
 * block.
 */
#include "tests/support/raw_sectors.h"

#include "formats/cd/sector_codec.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

constexpr size_t kRawBlock = cd::kRawSectorSize;
constexpr size_t kUserData = cd::SectorUserData::extent;

}  // namespace

std::string RawMode1(size_t blocks) {
  // The user data comes from one call with a fixed seed, so block i holds the i-th piece of that
  // text.
  const std::string data = RandomBytes(blocks * kUserData, kRawMode1Seed);
  std::string raw(blocks * kRawBlock, '\0');
  for (size_t i = 0; i < blocks; ++i) {
    cd::GenECCAndEDC_Mode1(
        cd::SectorUserData(reinterpret_cast<const uint8_t*>(&data[i * kUserData]), kUserData),
        static_cast<int32_t>(i),
        cd::RawSector(reinterpret_cast<uint8_t*>(&raw[i * kRawBlock]), kRawBlock));
  }
  return raw;
}

}  // namespace vorx::test
