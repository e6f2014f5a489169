// MODE SENSE (10)'s answer and the capabilities page (MMC-6 7.2, and that of MMC-3 for the
// page), and INQUIRY's standard data (SPC-4 6.4.2).
#pragma once

#include <string_view>

#include "formats/mmc/answer.h"
#include "formats/mmc/codes.h"

namespace vorx::mmc {

struct ModeSenseAnswer {
  ModePage code{};
  Bytes page;  // with its two-byte head, without the mode parameter header

  // Nothing when the answer ends before the page's head.
  static std::optional<ModeSenseAnswer> Parse(ByteView answer);
};

// Speeds in kB/s of 1000 bytes.
struct CapabilitiesPage {
  uint16_t buffer_kib = 0;
  uint16_t maximum_write_speed = 0;  // from before there was a table
  std::vector<uint32_t> write_speeds;

  static CapabilitiesPage Parse(ByteView page);
};

inline constexpr uint8_t kInquirySize = 36;
struct InquiryData {
  std::string_view vendor;  // as recorded, with their padding
  std::string_view product;
  std::string_view revision;

  static InquiryData Parse(ByteView answer);
};

}  // namespace vorx::mmc
