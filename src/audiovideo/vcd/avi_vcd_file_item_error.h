// The error entries of video files that are encoded for a Video CD.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "support/errors/error.h"

namespace vorx {

// The engine's own codes; a plug-in's answers (EncoderResult) are positive.
enum class EncodingError : int32_t {
  NoEncoder = -100,        // no encoder plug-in is installed
  UnusableEncoder = -101,  // a plug-in that cannot serve, or no encoder object from it
  NoTempFile = -103,       // no name for a temporary file
  NotScanned = -105,       // no encoder object when the encoding starts
  NoFrameRate = -106,      // the source answers a frame rate with which no time can be reckoned
};

class CAVIVCDFileItemError : public CVorxError {
 public:
  // The path is kept up to kMaxPathLength characters.
  CAVIVCDFileItemError(std::u16string_view source_file, int32_t source_line, int32_t code,
                       std::u16string_view path);

  static constexpr size_t kMaxPathLength = 1039;

  std::u16string GetTypeName() const override { return u"AVIVCDFILEITEM"; }
  // One line: the path, ": " and the text of the code.
  Lines Describe(DescriptionStyle style) const override;
  ErrorKind GetErrorIcon() const override { return ErrorKind::Log; }

 private:
  std::u16string path_;
};

// Adds an entry with the file name and line of the call.
void AddEncodingError(int32_t code, std::u16string_view path,
                      std::source_location where = std::source_location::current());
inline void AddEncodingError(EncodingError code, std::u16string_view path,
                             std::source_location where = std::source_location::current()) {
  AddEncodingError(static_cast<int32_t>(code), path, where);
}

}  // namespace vorx
