#pragma once

#include <cstdint>

namespace vorx {

inline constexpr int32_t kDefaultShortLeadOut = 375;

// Has every listed drive write a lead-out of that many blocks. A negative number means the default;
// 0, or a length that no drive can write, means the standard lead-out.
void SetShortLeadOut(int32_t blocks);

}  // namespace vorx
