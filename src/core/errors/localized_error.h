#pragma once

#include <span>
#include <string>
#include <string_view>

#include "support/errors/error.h"

namespace vorx {

// The failures of the burn call.
enum class ApiError : int32_t {
  InitializationFailed = 2,
  ReadError = 3,
  WriteError = 4,
  UserAbort = 5,
  NoDiscAtOnce = 6,
  CannotConnectTransfer = 7,
  Unknown = 8,
};

struct LocalizedErrorType {
  int32_t code;
  ErrorKind kind;
  std::u16string_view text;  // for when the message file has none
  bool fatal;
};

// An entry that a table describes by its code. A code that the table lacks takes its first row.
class CLocalizedError : public CVorxError {
 public:
  // `tag` is the module's section of the message file. The table's texts must outlive the entry.
  CLocalizedError(std::u16string_view source_file, int32_t source_line, int32_t code,
                  std::span<const LocalizedErrorType> table, std::u16string_view tag);
  // With the burn call's table and the tag "VORXAPI".
  CLocalizedError(std::u16string_view source_file, int32_t source_line, ApiError error);

  std::u16string GetTypeName() const override { return tag_; }
  Lines Describe(DescriptionStyle style) const override;
  bool Fatal() const override { return type_.fatal; }
  ErrorKind GetErrorIcon() const override { return type_.kind; }

 private:
  LocalizedErrorType type_;
  std::u16string tag_;
};

}  // namespace vorx
