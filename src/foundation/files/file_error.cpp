/*
 * Turns a failure code and a path into an entry of the error list. ReportError() drops incomplete
 * reports and hands the others to ERRAdd() as a CWinPFileError, whose text is put together when
 * Describe() is called.
 */
#include "foundation/files/file_error.h"

#include "platform/format.h"
#include "platform/system_error.h"
#include "support/errors/error_list.h"

namespace vorx {

// The cast makes kFileFailed -1; Describe() casts back before it asks the system.
CWinPFileError::CWinPFileError(std::u16string_view source_name, int32_t source_line, FileError code,
                               std::u16string_view path)
    : CVorxError(source_name, source_line, static_cast<int32_t>(code)), path_(path) {}

CVorxError::Lines CWinPFileError::Describe(DescriptionStyle style) const {
  const Lines own = CVorxError::Describe(style);
  // Only the first line of the base class is used, and there may be none.
  std::u16string text = own.empty() ? u"" : own[0];
  if (text.empty()) text = platform::SystemErrorText(static_cast<FileError>(GetError()));
  // Readers stop at an empty line, and would never see the path.
  if (text.empty()) text = FormatStringW(u"File error %d", GetError());
  return {text, path_};
}

CVorxMainErrorReporter& CVorxMainErrorReporter::Shared() {
  // Never deleted, so that reports made while static objects are destroyed still find it.
  static CVorxMainErrorReporter& reporter = *new CVorxMainErrorReporter;
  return reporter;
}

void CVorxMainErrorReporter::ReportError(std::u16string_view source_name, int32_t source_line,
                                         int32_t code, std::u16string_view path) {
  if (source_name.empty() || source_line < 0) return;
  ERRAdd(CWinPFileError(source_name, source_line, static_cast<FileError>(code), path));
}

}  // namespace vorx
