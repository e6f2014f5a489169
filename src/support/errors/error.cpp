#include "support/errors/error.h"

#include <chrono>

#include "support/text/messages.h"
#include "support/text/text.h"
#include "support/threads/worker_thread.h"

namespace vorx {
namespace {

int64_t SecondsSince1970() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

CVorxError::Lines DescribeAsSet(const CVorxError& entry, bool detail) {
  return entry.Describe({.detail = detail, .translated = entry.IsMessageTranslationEnabled()});
}

}  // namespace

ErrorKind IconIdToErrorKind(ErrorIcon icon) {
  // clang-format off
  switch (icon) {
    case ErrorIcon::None:        return ErrorKind::None;
    case ErrorIcon::Asterisk:    return ErrorKind::Information;
    case ErrorIcon::Hand:        return ErrorKind::Error;
    case ErrorIcon::Exclamation: return ErrorKind::Warning;
    case ErrorIcon::Question:    return ErrorKind::Question;
    case ErrorIcon::Progress:    return ErrorKind::Progress;
    case ErrorIcon::Log:         return ErrorKind::Log;
    case ErrorIcon::Success:     return ErrorKind::Success;
    case ErrorIcon::Failure:     return ErrorKind::Failure;
  }
  // clang-format on
  return ErrorKind::Unknown;
}

CVorxError::CVorxError(std::u16string_view source_file, int32_t source_line, int32_t code)
    : source_file_(source_file),
      source_line_(source_line),
      code_(code),
      time_(SecondsSince1970()),
      thread_name_(WorkerThread::GetCurrentName()) {}

CVorxError::Lines CVorxError::Describe(DescriptionStyle style) const {
  const std::u16string text = LoadLocalizedText(code_, GetTypeName(), style.translated);
  return text.empty() ? Lines() : SplitLines(text);
}

std::u16string CVorxError::GetDescriptionLine(size_t line, bool detail) const {
  const Lines lines = DescribeAsSet(*this, detail);
  return line < lines.size() ? lines[line] : std::u16string();
}

CErrorClone::CErrorClone(const CVorxError& entry)
    : CVorxError(entry),
      type_name_(entry.GetTypeName()),
      kind_(entry.GetErrorIcon()),
      shown_thread_name_(entry.GetThreadName()) {
  SetFatal(entry.Fatal());
  for (const bool detail : {false, true}) {
    for (const bool translated : {false, true}) {
      lines_[detail][translated] = entry.Describe({detail, translated});
    }
  }
}

CVorxError::Lines CErrorClone::Describe(DescriptionStyle style) const {
  return lines_[style.detail][style.translated];
}

std::u16string GetErrorDescription(const CVorxError& entry, bool detail) {
  std::u16string text;
  for (const std::u16string& line : DescribeAsSet(entry, detail)) {
    if (line.empty()) break;
    if (!text.empty()) text += u'\n';
    text += line;
  }
  return text;
}

}  // namespace vorx
