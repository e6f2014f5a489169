#pragma once

#include <cstdint>
#include <cstdlib>

namespace vorx {

constexpr int32_t kRoundToNearest = 50;

// Adds `percent` of the step to the value's magnitude and cuts it to a multiple of the step: 0
// rounds towards zero and kRoundToNearest half up. A step of 0 changes nothing.
inline int32_t RoundToMultiple(int32_t value, int32_t step, int32_t percent) {
  if (step == 0) return value;
  const int64_t size = std::abs(int64_t{step});
  const int64_t biased = size * std::abs(int64_t{percent}) / 100 + std::abs(int64_t{value});
  int64_t rounded = biased / size * size;
  if (rounded > INT32_MAX) rounded -= size;
  return static_cast<int32_t>(value < 0 ? -rounded : rounded);
}

}  // namespace vorx
