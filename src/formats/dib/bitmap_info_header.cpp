#include "formats/dib/bitmap_info_header.h"

#include "foundation/bytes/endian.h"

namespace vorx::dib {
namespace {

constexpr size_t kHeaderSizeOffset = 0;
constexpr size_t kWidthOffset = 4;
constexpr size_t kHeightOffset = 8;
constexpr size_t kPlanesOffset = 12;
constexpr size_t kBitCountOffset = 14;
constexpr size_t kCompressionOffset = 16;
constexpr size_t kImageSizeOffset = 20;
constexpr size_t kXPixelsOffset = 24;
constexpr size_t kYPixelsOffset = 28;
constexpr size_t kColorsUsedOffset = 32;
constexpr size_t kColorsImportantOffset = 36;

constexpr uint64_t kRowAlignment = 4;

}  // namespace

uint64_t BitmapInfoHeader::RowSize() const {
  if (width <= 0 || bit_count == 0) return 0;
  const uint64_t bits = uint64_t{static_cast<uint32_t>(width)} * bit_count;
  const uint64_t bytes = (bits + 7) / 8;
  return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

uint64_t BitmapInfoHeader::PixelBytes() const {
  const int64_t rows = height < 0 ? -int64_t{height} : int64_t{height};
  return RowSize() * static_cast<uint64_t>(rows);
}

std::optional<BitmapInfoHeader> BitmapInfoHeader::Parse(ByteView bytes) {
  if (bytes.size() < kSize) return std::nullopt;
  return BitmapInfoHeader{
      .header_size = bytes.Le32(kHeaderSizeOffset),
      .width = static_cast<int32_t>(bytes.Le32(kWidthOffset)),
      .height = static_cast<int32_t>(bytes.Le32(kHeightOffset)),
      .planes = bytes.Le16(kPlanesOffset),
      .bit_count = bytes.Le16(kBitCountOffset),
      .compression = bytes.Le32(kCompressionOffset),
      .image_size = bytes.Le32(kImageSizeOffset),
      .x_pixels_per_meter = static_cast<int32_t>(bytes.Le32(kXPixelsOffset)),
      .y_pixels_per_meter = static_cast<int32_t>(bytes.Le32(kYPixelsOffset)),
      .colors_used = bytes.Le32(kColorsUsedOffset),
      .colors_important = bytes.Le32(kColorsImportantOffset),
  };
}

std::array<uint8_t, BitmapInfoHeader::kSize> BitmapInfoHeader::Write() const {
  std::array<uint8_t, kSize> bytes{};
  WriteLittleEndian32(&bytes[kHeaderSizeOffset], header_size);
  WriteLittleEndian32(&bytes[kWidthOffset], static_cast<uint32_t>(width));
  WriteLittleEndian32(&bytes[kHeightOffset], static_cast<uint32_t>(height));
  WriteLittleEndian16(&bytes[kPlanesOffset], planes);
  WriteLittleEndian16(&bytes[kBitCountOffset], bit_count);
  WriteLittleEndian32(&bytes[kCompressionOffset], compression);
  WriteLittleEndian32(&bytes[kImageSizeOffset], image_size);
  WriteLittleEndian32(&bytes[kXPixelsOffset], static_cast<uint32_t>(x_pixels_per_meter));
  WriteLittleEndian32(&bytes[kYPixelsOffset], static_cast<uint32_t>(y_pixels_per_meter));
  WriteLittleEndian32(&bytes[kColorsUsedOffset], colors_used);
  WriteLittleEndian32(&bytes[kColorsImportantOffset], colors_important);
  return bytes;
}

}  // namespace vorx::dib
