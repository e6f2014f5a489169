/*
 * Builds the message of a DVD-Video failure by putting up to two file names into the text that the
 * base class finds for the code.
 */
#include "dvdvideo/check/reallocation_error.h"

#include "platform/format.h"

namespace vorx {

CDVDReallocationError::CDVDReallocationError(int32_t line, int32_t code,
                                             std::u16string_view first_name,
                                             std::u16string_view second_name)
    : CVorxError(kSource, line, code), first_name_(first_name), second_name_(second_name) {}

CVorxError::Lines CDVDReallocationError::Describe(DescriptionStyle style) const {
  Lines lines = CVorxError::Describe(style);
  if (lines.empty()) {
    return {FormatStringW(u"DVD-Video error %d %s %s", GetError(), first_name_, second_name_)};
  }
  // Only the first line is a format. Without a first name it stays unformatted.
  if (!first_name_.empty()) lines[0] = FormatStringW(lines[0], first_name_, second_name_);
  return lines;
}

}  // namespace vorx
