// The error entries of disc images: of reading an image file, and of writing or opening image
// data, which may carry a dump of the image's description.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytes/byte_view.h"
#include "support/errors/error.h"

namespace vorx {

// Of reading an image (codes of ImageReadError). Line 0 is the code's text, line 1 the free text.
class CImgCompError : public CVorxError {
 public:
  CImgCompError(std::u16string_view source_file, int32_t source_line, int32_t code,
                std::u16string_view text = {});

  std::u16string GetTypeName() const override { return u"IMAGECOMP"; }
  Lines Describe(DescriptionStyle style) const override;
  ErrorKind GetErrorIcon() const override;

 private:
  std::u16string text_;
};

// Of writing or opening image data. An entry of code kDescribed that holds a description shows
// how the image was written and the dump of its description.
class CImageGenError : public CVorxError {
 public:
  static constexpr int32_t kDescribed = -10;

  CImageGenError(std::u16string_view source_file, int32_t source_line, int32_t code,
                 std::u16string_view text = {});
  // With a copy of the description area and its dump; `image_name` may be empty.
  CImageGenError(std::u16string_view source_file, int32_t source_line, int32_t code,
                 std::u16string_view text, ByteView description, bool written_at_once,
                 std::u16string_view image_name);

  std::u16string GetTypeName() const override { return u"IMAGEGEN"; }
  Lines Describe(DescriptionStyle style) const override;
  ErrorKind GetErrorIcon() const override;

  const Lines& GetDescriptionLines() const { return description_lines_; }

 private:
  std::u16string text_;
  std::vector<uint8_t> description_;
  bool written_at_once_ = false;
  Lines description_lines_;
};

// The lines that describe an image's description area: its last disc-at-once description, cue
// sheet and track list, its layer break and its medium type. The walk stays inside the area and
// each dump inside its chunk.
std::vector<std::u16string> DumpImageDescription(ByteView description);

// "MM:SS.FF (  address)" of a block address, minutes counted from address 0.
std::u16string FormatMsfAddress(uint32_t address);

}  // namespace vorx
