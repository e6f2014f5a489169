#pragma once

#include <string>
#include <string_view>

#include "support/errors/error.h"

namespace vorx {

// Their texts are in the message file.
enum class CopyErrorCode : int32_t {
  NoRoomForImage = -6,
  UnrecoverableReadError = -12,
};

// A fatal failure to read a disc or to keep a copy of it: the code's text, and a line of detail.
class CCDCopyError : public CVorxError {
 public:
  CCDCopyError(std::u16string_view source_file, int32_t source_line, CopyErrorCode code,
               std::u16string detail);
  // The detail is the block's time on a CD, or its number where a CD has no such block.
  CCDCopyError(std::u16string_view source_file, int32_t source_line, CopyErrorCode code,
               int32_t block);

  std::u16string GetTypeName() const override { return u"CDCOPY"; }
  Lines Describe(DescriptionStyle style) const override;

 private:
  std::u16string detail_;
};

}  // namespace vorx
