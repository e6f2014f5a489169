// Label pictures for disc printers: bitmaps that a factory loads from picture files, makes blank
// or from a device-independent bitmap (DIB) in memory, and hands out as DIB copies. Used on one
// thread at a time; the reference counts take no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorx {

// A bitmap with a scale and a reference count, whose DIB can be read in place.
class CSimpleVorxBitmap {
 public:
  explicit CSimpleVorxBitmap(double scale) : scale_(scale) {}

  double GetScale() const { return scale_; }
  // The DIB (header, then rows) and its size, or null; until UnlockBits().
  virtual uint8_t* LockBits(uint32_t* size) = 0;
  virtual void UnlockBits() = 0;
  int32_t AddRef() { return ++references_; }
  int32_t Release();  // deletes the object at 0

 protected:
  virtual ~CSimpleVorxBitmap() = default;

 private:
  const double scale_;
  int32_t references_ = 1;
};

// An owned copy of a DIB.
class CDIBitmap final : public CSimpleVorxBitmap {
 public:
  CDIBitmap(double scale, std::vector<uint8_t> bytes)
      : CSimpleVorxBitmap(scale), bytes_(std::move(bytes)) {}

  uint8_t* LockBits(uint32_t* size) override;
  void UnlockBits() override {}

 private:
  std::vector<uint8_t> bytes_;
};

// A picture of 24-bit pixels.
class CVorxBitmap final : public CSimpleVorxBitmap {
 public:
  // The rows from the top, three bytes a pixel in the order blue, green, red, unpadded.
  CVorxBitmap(double scale, int32_t width, int32_t height, std::vector<uint8_t> pixels);

  uint8_t* LockBits(uint32_t* size) override;
  void UnlockBits() override { locked_.clear(); }

  CVorxBitmap* Clone() const;
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int16_t GetBitsPerPixel() const { return kBitsPerPixel; }
  // Null when there is no memory.
  CSimpleVorxBitmap* CreateDIBCopy();
  // "jpg", "jpeg" and "png", in any case: 1 when the file was written; any other type writes
  // nothing and answers 0.
  int32_t SaveFile(const std::u16string& path, const std::u16string& type);

  static constexpr int16_t kBitsPerPixel = 24;
  static constexpr int32_t kBytesPerPixel = 3;

 private:
  void BuildDib();

  const int32_t width_;
  const int32_t height_;
  const std::vector<uint8_t> pixels_;
  std::vector<uint8_t> locked_;  // the DIB while it is locked
};

// Picture files by extension, and the makers of bitmaps. One for the process, made on first use.
class CVorxBitmapFactory {
 public:
  struct Format {
    const char16_t* description;
    const char16_t* extensions[3];  // null where a format has fewer
    bool readable;
  };

  static CVorxBitmapFactory& Get();

  int32_t IsAvailable() const { return 1; }
  // Whether the text after the path's last '.' names a format of the table.
  int32_t IsSupportedFile(const std::u16string& path) const;
  // Row `index` of the table, 0 to 10: 1, else 0.
  int32_t GetFormat(int32_t index, const char16_t** description, const char16_t** extension1,
                    const char16_t** extension2, const char16_t** extension3) const;
  int32_t FindFormatByExtension(const std::u16string& extension) const;

  // Null, with an error entry, when the file cannot be read or its kind is one that the factory
  // knows by name only (icons, lossless JPEG, PC Paintbrush, TIFF, metafiles).
  CVorxBitmap* CreateFromFile(const std::u16string& path);
  // From a DIB of 24 or 32 bits a pixel, uncompressed. Null, with an error entry, when its
  // header does not describe what follows it.
  CVorxBitmap* CreateFromMemory(const uint8_t* bytes, uint32_t size, double scale);
  // Filled with `color`, 0x00BBGGRR as Windows' colours. Null for sizes that make no sense.
  CVorxBitmap* CreateBlank(int32_t width, int32_t height, uint32_t color, double scale);

 private:
  CVorxBitmapFactory() = default;
};

}  // namespace vorx
