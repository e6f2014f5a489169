/*
 * Makes the error entries of video encoding, which carry a shortened path and the place in the
 * source that reported the failure.
 */
#include "audiovideo/vcd/avi_vcd_file_item_error.h"

#include "platform/unicode.h"
#include "support/errors/error_list.h"

namespace vorx {

CAVIVCDFileItemError::CAVIVCDFileItemError(std::u16string_view source_file, int32_t source_line,
                                           int32_t code, std::u16string_view path)
    : CVorxError(source_file, source_line, code), path_(path.substr(0, kMaxPathLength)) {
  SetFatal(code != 0);
}

CVorxError::Lines CAVIVCDFileItemError::Describe(DescriptionStyle style) const {
  Lines lines = CVorxError::Describe(style);
  std::u16string first = lines.empty() ? std::u16string() : lines.front();
  // Without a text the path is left out as well, so the one line is then empty rather than a bare
  // path.
  if (!path_.empty() && !first.empty()) first = path_ + u": " + first;
  return {first};
}

void AddEncodingError(int32_t code, std::u16string_view path, std::source_location where) {
  ERRAdd(CAVIVCDFileItemError(FromUtf8(where.file_name()), static_cast<int32_t>(where.line()), code,
                              path));
}

}  // namespace vorx
