/*
 * Turns free text into entries for the calling thread's error list. The free functions build a
 * CTextError and hand it to ERRAdd(); they differ in where file and line come from and in whether
 * the text is detail-only.
 */
#include "support/errors/text_error.h"

#include "platform/unicode.h"
#include "support/text/text.h"

namespace vorx {
namespace {

std::u16string FileNameOf(const std::source_location& where) {
  const std::string_view path = where.file_name();
  // Without a separator find_last_of() gives npos, and npos + 1 wraps to 0, so the whole path is
  // kept. "a/b.cpp" gives "b.cpp".
  return FromUtf8(path.substr(path.find_last_of("/\\") + 1));
}

}  // namespace

CTextError::CTextError(std::u16string_view text, std::u16string_view source_file,
                       int32_t source_line, bool detail_only, std::u16string_view thread_name,
                       bool fatal, ErrorIcon icon)
    : CVorxError(source_file, source_line, 0),
      lines_(SplitLines(text)),
      detail_only_(detail_only),
      given_thread_name_(thread_name),
      kind_(IconIdToErrorKind(icon)) {
  SetFatal(fatal);
}

CVorxError::Lines CTextError::Describe(DescriptionStyle style) const {
  // A detail-only entry gives a reader without details no lines at all, not a shortened text.
  return style.detail || !detail_only_ ? lines_ : Lines();
}

std::u16string CTextError::GetThreadName() const {
  return given_thread_name_.empty() ? CVorxError::GetThreadName() : given_thread_name_;
}

void AddTextError(std::u16string_view text, std::u16string_view source_name, int32_t line,
                  ErrorIcon icon) {
  ERRAdd(CTextError(text, source_name, line, /*detail_only=*/true, {}, /*fatal=*/false, icon));
}

void AddTextError(std::u16string_view text, ErrorIcon icon, std::source_location where) {
  AddTextError(text, FileNameOf(where), where.line(), icon);
}

void AddVisibleError(std::u16string_view text, ErrorIcon icon, std::source_location where) {
  ERRAdd(CTextError(text, FileNameOf(where), where.line(), /*detail_only=*/false, {},
                    /*fatal=*/false, icon));
}

}  // namespace vorx
