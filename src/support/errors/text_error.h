#pragma once

#include <source_location>

#include "support/errors/error_list.h"

namespace vorx {

// An entry with a free text, which is cut into lines at each line feed.
class CTextError : public CVorxError {
 public:
  // With `detail_only`, the text goes to the error log but not to readers that want no details.
  // An empty `thread_name` stands for the calling thread's.
  CTextError(std::u16string_view text, std::u16string_view source_file, int32_t source_line,
             bool detail_only = true, std::u16string_view thread_name = {}, bool fatal = false,
             ErrorIcon icon = ErrorIcon::Hand);

  std::u16string GetTypeName() const override { return u"Text"; }
  Lines Describe(DescriptionStyle style) const override;
  ErrorKind GetErrorIcon() const override { return kind_; }
  std::u16string GetThreadName() const override;

 private:
  Lines lines_;
  bool detail_only_;
  std::u16string given_thread_name_;
  ErrorKind kind_;
};

// Adds the usual entry, which is detail-only and not fatal, to the calling thread's list.
void AddTextError(std::u16string_view text, std::u16string_view source_name, int32_t line,
                  ErrorIcon icon = ErrorIcon::Hand);

// Likewise, with the file name and line of the call.
void AddTextError(std::u16string_view text, ErrorIcon icon = ErrorIcon::Hand,
                  std::source_location where = std::source_location::current());

// Adds an entry that every reader sees, VorxGetLastError() included.
void AddVisibleError(std::u16string_view text, ErrorIcon icon = ErrorIcon::Hand,
                     std::source_location where = std::source_location::current());

}  // namespace vorx
