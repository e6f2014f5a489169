// Sense data in the fixed or the descriptor format (SPC-4 4.5).
#pragma once

#include "formats/mmc/answer.h"

namespace vorx::mmc {

struct SenseData {
  uint8_t key = 0;
  uint8_t code = 0;  // the additional sense code
  uint8_t qualifier = 0;
  std::optional<uint16_t> progress;  // of a format or an erase, in 65536ths

  // Zeros from data in any other format.
  static SenseData Parse(ByteView data);
  // In the fixed format.
  Bytes Write() const;
};

enum SenseKey : uint8_t {
  kRecovered = 0x1,
  kNotReady = 0x2,
  kMediumError = 0x3,
  kHardwareError = 0x4,
  kIllegalRequest = 0x5,
  kUnitAttention = 0x6,
  kDataProtect = 0x7,
  kBlankCheck = 0x8,
  kAbortedCommand = 0xB,
};

inline constexpr size_t kFixedSenseSize = 18;

}  // namespace vorx::mmc
