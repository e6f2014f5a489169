/*
 * Loads, makes, converts and saves the pictures for disc labels. The factory turns a file, a
 * bitmap in memory or a plain colour into a CVorxBitmap, which holds its pixels as blue, green,
 * red from the top row without padding. For callers that want a Windows bitmap, LockBits() builds
 * one from those pixels, with a header and padded rows from the bottom up, and CreateDIBCopy()
 * hands out a separate copy of it. stb_image and stb_image_write do the decoding and encoding in
 * red, green, blue order, so ToRgb() stands between them and the stored pixels. Failed loads leave
 * a text error and answer null.
 */
#include "robots/labels/label_bitmaps.h"

#include <algorithm>
#include <array>
#include <new>

#include "formats/dib/bitmap_info_header.h"
#include "foundation/bytes/byte_view.h"
#include "foundation/files/whole_file.h"
#include "platform/file.h"
#include "platform/text_case.h"
#include "support/errors/text_error.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vorx {
namespace {

constexpr char16_t kSource[] = u"Labels";
constexpr int kJpegQuality = 95;           // above 90 the colours keep their full resolution
// At the limit, 32768 rows of 98304 bytes make 3221225472 bytes, which still fits in a uint32_t.
constexpr int32_t kLargestSide = 1 << 15;  // keeps every size of a picture within 32 bits
constexpr uint32_t kReadPiece = 1 << 20;

using Format = CVorxBitmapFactory::Format;

// The formats that label pictures come in; only those marked readable can be loaded.
constexpr std::array<Format, 11> kFormats = {{
    {u"Microsoft Windows Bitmap", {u"bmp", nullptr, nullptr}, true},
    {u"CompuServe GIF", {u"gif", nullptr, nullptr}, true},
    {u"Microsoft Windows Icon", {u"ico", nullptr, nullptr}, false},
    {u"JPEG File", {u"jpg", u"jpeg", u"jfif"}, true},
    {u"Lossless JPEG", {u"ljp", nullptr, nullptr}, false},
    {u"PC Paintbrush", {u"pcx", nullptr, nullptr}, false},
    {u"Portable Network Graphics", {u"png", nullptr, nullptr}, true},
    {u"Truevision Targa", {u"tga", nullptr, nullptr}, true},
    {u"Tag Image File Format", {u"tif", nullptr, nullptr}, false},
    {u"Tag Image File Format", {u"tiff", nullptr, nullptr}, false},
    {u"Windows Metafile", {u"wmf", nullptr, nullptr}, false},
}};

bool SameText(std::u16string_view a, std::u16string_view b) { return ToLower(a) == ToLower(b); }

// Takes the extension without its dot, in any case. Unused extension slots are null and must be
// skipped before comparing. The result points into the constant table and stays good for the whole
// run.
const Format* FindFormat(std::u16string_view extension) {
  for (const Format& format : kFormats) {
    for (const char16_t* known : format.extensions) {
      if (known && SameText(known, extension)) return &format;
    }
  }
  return nullptr;
}

// Cuts at the last dot of the whole path: "cover.front.PNG" gives "PNG". A dot in a folder name
// counts too, so "a.b/cover" gives "b/cover", which matches no format.
std::optional<std::u16string> ExtensionOf(const std::u16string& path) {
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos) return std::nullopt;
  return path.substr(dot + 1);
}

void Fail(std::u16string text) { AddTextError(std::move(text), kSource, 0); }

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::u16string& path) {
  platform::File file;
  uint64_t size = 0;
  if (file.Open(path) != platform::kSuccess || file.GetSize(&size) != platform::kSuccess) {
    return std::nullopt;
  }
  // The limit is 256 pieces of 1 MiB, 268435456 bytes, so the size also fits the int that the
  // decoder takes.
  if (size > kReadPiece * 256ull) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  size_t read = 0;
  // A short read counts as a failure, so the decoder never gets a buffer with an unfilled tail.
  if (file.ReadAt(0, bytes.data(), bytes.size(), &read) != platform::kSuccess ||
      read != bytes.size()) {
    return std::nullopt;
  }
  return bytes;
}

// The encoders call this repeatedly with pieces of the output; the context is the vector that
// collects them.
void AppendBytes(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(context);
  const auto* begin = static_cast<const uint8_t*>(data);
  bytes->insert(bytes->end(), begin, begin + size);
}

// Red, green, blue from the top row, as the encoders take them.
std::vector<uint8_t> ToRgb(const std::vector<uint8_t>& bgr) {
  // Swapping the first and third byte undoes itself, so the same function serves both ways: to RGB
  // for saving and to BGR after loading.
  std::vector<uint8_t> rgb(bgr.size());
  for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
    rgb[i] = bgr[i + 2];
    rgb[i + 1] = bgr[i + 1];
    rgb[i + 2] = bgr[i];
  }
  return rgb;
}

// Takes 64-bit values so that a caller can negate the lowest 32-bit height without overflow;
// 2147483648 is then simply too large.
bool IsSensibleSize(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide;
}

}  // namespace

// The object is gone once this answers 0, so the caller must not use its pointer again.
int32_t CSimpleVorxBitmap::Release() {
  const int32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

// The bytes remain the bitmap's own, and the pointer is good only while the bitmap lives. An empty
// one gives null and size 0.
uint8_t* CDIBitmap::LockBits(uint32_t* size) {
  if (size) *size = static_cast<uint32_t>(bytes_.size());
  return bytes_.empty() ? nullptr : bytes_.data();
}

// Expects width * height * 3 bytes, in the order blue, green, red, from the top row and without
// padding. BuildDib() and SaveFile() rely on this and do not check it.
CVorxBitmap::CVorxBitmap(double scale, int32_t width, int32_t height, std::vector<uint8_t> pixels)
    : CSimpleVorxBitmap(scale), width_(width), height_(height), pixels_(std::move(pixels)) {}

void CVorxBitmap::BuildDib() {
  const dib::BitmapInfoHeader header = {
      .width = width_, .height = height_, .bit_count = kBitsPerPixel, .image_size = 0};
  const size_t row_size = static_cast<size_t>(header.RowSize());
  const size_t line = static_cast<size_t>(width_) * kBytesPerPixel;
  const auto written = header.Write();
  // Filled with zeros, which leaves the padding zero. A row of 3 pixels has 9 bytes of colour and
  // takes 12 in the bitmap, since its rows are multiples of 4.
  locked_.assign(dib::BitmapInfoHeader::kSize + row_size * static_cast<size_t>(height_), 0);
  std::copy(written.begin(), written.end(), locked_.begin());
  for (int32_t row = 0; row < height_; ++row) {
    // A positive height means the bottom row is stored first: with 4 rows, stored row 0 comes from
    // picture row 3.
    const uint8_t* from = pixels_.data() + static_cast<size_t>(height_ - 1 - row) * line;
    std::copy_n(
        from, line,
        locked_.data() + dib::BitmapInfoHeader::kSize + static_cast<size_t>(row) * row_size);
  }
  auto patched = header;
  // The header is written again with the size of the padded rows filled in: 3 by 2 pixels give 2 *
  // 12 = 24 bytes.
  patched.image_size = static_cast<uint32_t>(row_size * static_cast<size_t>(height_));
  const auto final_header = patched.Write();
  std::copy(final_header.begin(), final_header.end(), locked_.begin());
}

uint8_t* CVorxBitmap::LockBits(uint32_t* size) {
  // Set to 0 first, so that the caller does not see an old value if building the bitmap throws.
  if (size) *size = 0;
  // Built at the first lock and reused as long as locked_ holds it.
  if (locked_.empty()) BuildDib();
  if (size) *size = static_cast<uint32_t>(locked_.size());
  return locked_.data();
}

// Copies the pixels but not the built bitmap, which the clone makes for itself when it is first
// locked.
CVorxBitmap* CVorxBitmap::Clone() const {
  return new (std::nothrow) CVorxBitmap(GetScale(), width_, height_, pixels_);
}

CSimpleVorxBitmap* CVorxBitmap::CreateDIBCopy() {
  uint32_t size = 0;
  const uint8_t* bytes = LockBits(&size);
  CDIBitmap* copy =
      new (std::nothrow) CDIBitmap(GetScale(), std::vector<uint8_t>(bytes, bytes + size));
  UnlockBits();
  return copy;
}

// The format follows `type` alone; the extension in `path` is not looked at. The picture is
// encoded in memory first, and a failed encoding answers 0 before the file is touched.
int32_t CVorxBitmap::SaveFile(const std::u16string& path, const std::u16string& type) {
  const bool jpeg = SameText(type, u"jpg") || SameText(type, u"jpeg");
  const bool png = SameText(type, u"png");
  if (!jpeg && !png) return 0;
  const std::vector<uint8_t> rgb = ToRgb(pixels_);
  std::vector<uint8_t> encoded;
  const int done =
      jpeg ? stbi_write_jpg_to_func(AppendBytes, &encoded, width_, height_, kBytesPerPixel,
                                    rgb.data(), kJpegQuality)
           : stbi_write_png_to_func(AppendBytes, &encoded, width_, height_, kBytesPerPixel,
                                    rgb.data(), width_ * kBytesPerPixel);
  return done != 0 && WriteWholeFile(path, encoded);
}

CVorxBitmapFactory& CVorxBitmapFactory::Get() {
  static CVorxBitmapFactory factory;
  return factory;
}

// Goes by the extension alone, without opening the file, and covers the whole table, including the
// formats not marked readable.
int32_t CVorxBitmapFactory::IsSupportedFile(const std::u16string& path) const {
  const std::optional<std::u16string> extension = ExtensionOf(path);
  return extension && FindFormat(*extension) != nullptr;
}

// Lets a caller list the formats by counting up from 0 until the answer is 0, which comes at index
// 11. Each output may be null; unused extensions are returned as null. The texts are constants and
// must not be freed.
int32_t CVorxBitmapFactory::GetFormat(int32_t index, const char16_t** description,
                                      const char16_t** extension1, const char16_t** extension2,
                                      const char16_t** extension3) const {
  if (index < 0 || index >= static_cast<int32_t>(kFormats.size())) return 0;
  const Format& format = kFormats[static_cast<size_t>(index)];
  if (description) *description = format.description;
  if (extension1) *extension1 = format.extensions[0];
  if (extension2) *extension2 = format.extensions[1];
  if (extension3) *extension3 = format.extensions[2];
  return 1;
}

int32_t CVorxBitmapFactory::FindFormatByExtension(const std::u16string& extension) const {
  return FindFormat(extension) != nullptr;
}

CVorxBitmap* CVorxBitmapFactory::CreateFromFile(const std::u16string& path) {
  const std::optional<std::u16string> extension = ExtensionOf(path);
  const Format* format = extension ? FindFormat(*extension) : nullptr;
  // Only a known but unreadable format is refused by name. A missing or unknown extension goes on
  // to the decoder, which judges by content, so a PNG named "photo.dat" still loads.
  if (format && !format->readable) {
    Fail(u"Pictures of the kind \"" + std::u16string(format->description) +
         u"\" cannot be loaded: " + path);
    return nullptr;
  }
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
  if (!bytes) {
    Fail(u"The picture cannot be read: " + path);
    return nullptr;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  // Asks for 3 channels whatever the file has, so grey is spread over three bytes and transparency
  // is dropped. The file's own count lands in `channels` and is not used.
  stbi_uc* rgb = stbi_load_from_memory(bytes->data(), static_cast<int>(bytes->size()), &width,
                                       &height, &channels, CVorxBitmap::kBytesPerPixel);
  if (!rgb || !IsSensibleSize(width, height)) {
    stbi_image_free(rgb);
    Fail(u"The picture cannot be decoded: " + path);
    return nullptr;
  }
  std::vector<uint8_t> pixels(rgb, rgb + static_cast<size_t>(width) * height * 3);
  stbi_image_free(rgb);
  return new (std::nothrow) CVorxBitmap(1.0, width, height, ToRgb(pixels));  // to BGR
}

// Expects a bitmap header with the pixels right behind it and no file header in front. Takes
// uncompressed 24 or 32 bit pictures, stored from the bottom or the top.
CVorxBitmap* CVorxBitmapFactory::CreateFromMemory(const uint8_t* bytes, uint32_t size,
                                                  double scale) {
  const ByteView view(bytes, bytes ? size : 0);
  const std::optional<dib::BitmapInfoHeader> header = dib::BitmapInfoHeader::Parse(view);
  const bool usable =
      header && header->header_size >= dib::BitmapInfoHeader::kSize && header->planes == 1 &&
      header->compression == dib::kUncompressed &&
      (header->bit_count == 24 || header->bit_count == 32) &&
      IsSensibleSize(header->width, header->height < 0 ? -int64_t{header->height} : header->height);
  // The order matters: an empty header must not be read, and the subtraction is unsigned, so 30
  // bytes with a 40-byte header would wrap to a huge remainder if the sizes were not compared
  // first.
  if (!usable || header->header_size > size || header->PixelBytes() > size - header->header_size) {
    Fail(u"The bitmap in memory has no header that describes it.");
    return nullptr;
  }
  const int32_t width = header->width;
  // Cannot overflow, since IsSensibleSize() has already limited the height to 32768 either way.
  const int32_t height = header->height < 0 ? -header->height : header->height;
  const size_t source_pixel = header->bit_count / 8;
  const size_t row_size = static_cast<size_t>(header->RowSize());
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * CVorxBitmap::kBytesPerPixel);
  for (int32_t row = 0; row < height; ++row) {
    // A negative height marks rows stored from the top. With 4 rows, picture row 0 is stored row 0
    // then, and stored row 3 otherwise.
    const int32_t stored = header->height < 0 ? row : height - 1 - row;
    const uint8_t* from = bytes + header->header_size + static_cast<size_t>(stored) * row_size;
    uint8_t* to = pixels.data() + static_cast<size_t>(row) * width * CVorxBitmap::kBytesPerPixel;
    for (int32_t column = 0; column < width; ++column) {
      // Steps by 3 or 4 bytes in the source but copies 3, so the fourth byte of a 32 bit pixel is
      // left out.
      std::copy_n(from + column * source_pixel, CVorxBitmap::kBytesPerPixel,
                  to + column * CVorxBitmap::kBytesPerPixel);
    }
  }
  return new (std::nothrow) CVorxBitmap(scale, width, height, std::move(pixels));
}

// The colour has red in its low byte, then green, then blue; the top byte is ignored. 0x00FF0000
// is pure blue and is stored as FF 00 00. An unusable size answers null without adding a text
// error, unlike the two loaders.
CVorxBitmap* CVorxBitmapFactory::CreateBlank(int32_t width, int32_t height, uint32_t color,
                                             double scale) {
  if (!IsSensibleSize(width, height)) return nullptr;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * CVorxBitmap::kBytesPerPixel);
  for (size_t i = 0; i < pixels.size(); i += CVorxBitmap::kBytesPerPixel) {
    pixels[i] = static_cast<uint8_t>(color >> 16);  // blue
    pixels[i + 1] = static_cast<uint8_t>(color >> 8);
    pixels[i + 2] = static_cast<uint8_t>(color);
  }
  return new (std::nothrow) CVorxBitmap(scale, width, height, std::move(pixels));
}

}  // namespace vorx
