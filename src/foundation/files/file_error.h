// How failures of files reach the error list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/files/pfile.h"
#include "support/errors/error.h"
#include "support/errors/error_reporter.h"

namespace vorx {

// A fatal entry of two lines: what went wrong, and with which path.
class CWinPFileError : public CVorxError {
 public:
  CWinPFileError(std::u16string_view source_name, int32_t source_line, FileError code,
                 std::u16string_view path);

  std::u16string GetTypeName() const override { return u"WINPFILE"; }
  // The message file's text for the code, or else the system's.
  Lines Describe(DescriptionStyle style) const override;
  bool Fatal() const override { return true; }
  ErrorKind GetErrorIcon() const override { return ErrorKind::Log; }

 private:
  std::u16string path_;
};

// Adds a CWinPFileError to the calling thread's list. It ignores a report without a source name or
// with a negative line.
class CVorxMainErrorReporter final : public CAbstractErrorReporter {
 public:
  // One that lasts as long as the process.
  static CVorxMainErrorReporter& Shared();

  void ReportError(std::u16string_view source_name, int32_t source_line, int32_t code,
                   std::u16string_view path) override;
};

}  // namespace vorx
