#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorx {

// The maker of a recordable CD, from the start time of its lead-in: {0, minute, second, frame}.
// The frame's last digit tells the dye, not the maker, and is ignored.
std::optional<std::string_view> LookupAtipVendor(std::span<const uint8_t, 4> lead_in_start);

}  // namespace vorx
