#pragma once

#include <cstdint>
#include <string_view>

namespace vorx {

// Where code that knows nothing of error entries, such as the portable files, reports a failure.
class CAbstractErrorReporter {
 public:
  virtual ~CAbstractErrorReporter() = default;

  virtual void ReportError(std::u16string_view source_file, int32_t source_line, int32_t code,
                           std::u16string_view text) = 0;
};

}  // namespace vorx
