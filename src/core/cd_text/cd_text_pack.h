// One pack of CD-TEXT as the lead-in carries it (MMC, annex on CD-TEXT): a header of four bytes,
// twelve bytes of text and a check value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "foundation/bytes/byte_view.h"

namespace vorx {

namespace cd_text_type {
inline constexpr uint8_t kTitle = 0x80;
inline constexpr uint8_t kPerformer = 0x81;
inline constexpr uint8_t kSizeInfo = 0x8F;
inline constexpr uint8_t kFirst = 0x80;
inline constexpr uint8_t kLast = 0x8F;
}  // namespace cd_text_type

struct CdTextPack {
  static constexpr size_t kSize = 18;
  static constexpr size_t kTextSize = 12;
  static constexpr uint8_t kMaxBlock = 7;
  static constexpr uint8_t kMaxPosition = 15;

  uint8_t type = 0;
  uint8_t track = 0;  // of the first character; for size information the element number
  uint8_t sequence = 0;
  bool double_byte = false;
  uint8_t block = 0;     // three bits
  uint8_t position = 0;  // characters of the current string in earlier packs, four bits
  std::array<uint8_t, kTextSize> text{};

  // Nothing unless the view holds a whole pack whose check value is right.
  static std::optional<CdTextPack> Parse(ByteView bytes);
  // With its check value.
  std::array<uint8_t, kSize> Write() const;
};

}  // namespace vorx
