#pragma once

#include <cstdint>

namespace vorx {

// The sizes in which recordable CDs are sold. Apart from the 8 cm disc, larger compares greater.
enum class CdCapacityClass : int32_t {
  EightCentimetres = 0,
  Small = 1,
  Minutes74 = 2,
  Between74And80 = 3,
  Minutes80 = 4,
  Minutes99 = 6,
};

constexpr CdCapacityClass GetCdCapacityClass(uint32_t blocks) {
  if (blocks >= 40350 && blocks <= 49350) return CdCapacityClass::EightCentimetres;
  if (blocks < 314850) return CdCapacityClass::Small;
  if (blocks < 337350) return CdCapacityClass::Minutes74;
  if (blocks < 359850) return CdCapacityClass::Between74And80;
  if (blocks < 416100) return CdCapacityClass::Minutes80;
  return CdCapacityClass::Minutes99;
}

}  // namespace vorx
