// The header in front of a device-independent bitmap in memory: BITMAPINFOHEADER of Windows'
// bitmap format. Numbers are little-endian. Rows are padded to four bytes and, for a positive
// height, stored from the bottom up.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "foundation/bytes/byte_view.h"

namespace vorx::dib {

inline constexpr uint32_t kUncompressed = 0;  // BI_RGB

struct BitmapInfoHeader {
  static constexpr size_t kSize = 40;

  uint32_t header_size = kSize;  // later versions of the header are longer
  int32_t width = 0;
  int32_t height = 0;  // negative for rows from the top down
  uint16_t planes = 1;
  uint16_t bit_count = 24;
  uint32_t compression = kUncompressed;
  uint32_t image_size = 0;  // may be 0 for uncompressed bitmaps
  int32_t x_pixels_per_meter = 0;
  int32_t y_pixels_per_meter = 0;
  uint32_t colors_used = 0;
  uint32_t colors_important = 0;

  // Bytes of one row, padded; 0 when the width or the depth make no sense.
  uint64_t RowSize() const;
  // Of the rows alone.
  uint64_t PixelBytes() const;

  static std::optional<BitmapInfoHeader> Parse(ByteView bytes);  // nothing below 40 bytes
  std::array<uint8_t, kSize> Write() const;
};

}  // namespace vorx::dib
