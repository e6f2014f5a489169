/*
 * Accepts only a lead-in that starts in minute 97, then answers the name of the first table entry
 * with the same second and the same tens of frames.
 */
#include "core/devices/atip_vendors.h"

namespace vorx {
namespace {

constexpr uint8_t kLeadInMinute = 97;

struct AtipVendor {
  uint8_t second;
  uint8_t frame;
  std::string_view name;
};

// The large makers only.
constexpr AtipVendor kVendors[] = {
    {15, 0, "TDK Corporation"},
    {15, 10, "Ritek Corporation"},
    {17, 0, "Moser Baer India Limited"},
    {24, 0, "Taiyo Yuden Company Limited"},
    {24, 10, "Sony Corporation"},
    {26, 40, "Fuji Photo Film Co., Ltd."},
    {26, 60, "CMC Magnetics Corporation"},
    {31, 0, "Ritek Corporation"},
    {32, 0, "TDK Corporation"},
    {32, 10, "Prodisc Technology Inc."},
    {34, 20, "Mitsubishi Chemical Corporation"},
};

}  // namespace

std::optional<std::string_view> LookupAtipVendor(std::span<const uint8_t, 4> lead_in_start) {
  if (lead_in_start[0] != 0 || lead_in_start[1] != kLeadInMinute) return std::nullopt;
  for (const AtipVendor& vendor : kVendors) {
    // Integer division drops the last digit: {0, 97, 26, 65} is looked up as second 26, frame 60,
    // while frame 55 becomes 50, which no entry for second 26 has.
    if (vendor.second == lead_in_start[2] && vendor.frame == lead_in_start[3] / 10 * 10) {
      return vendor.name;
    }
  }
  return std::nullopt;
}

}  // namespace vorx
