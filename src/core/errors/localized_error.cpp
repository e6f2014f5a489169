/*
 * Makes error entries whose text, kind and fatal flag come from a table row. The constructor looks
 * the row up once by code and keeps a copy, so later calls need no table, only the texts that the
 * row points to. Describe prefers the first line of the base class and falls back on the row's
 * text.
 */
#include "core/errors/localized_error.h"

#include <algorithm>

#include "platform/flags.h"

namespace vorx {
namespace {

constexpr LocalizedErrorType Row(ApiError error, std::u16string_view text,
                                 ErrorKind kind = ErrorKind::Error) {
  return {ToNumber(error), kind, text, /*fatal=*/true};
}

constexpr LocalizedErrorType kApiErrors[] = {
    Row(ApiError::Unknown, u"Unknown Vorx API error"),
    Row(ApiError::InitializationFailed, u"Initialization failed"),
    Row(ApiError::ReadError, u"Read error"),
    Row(ApiError::WriteError, u"Write error"),
    Row(ApiError::UserAbort, u"User abort", ErrorKind::Warning),
    Row(ApiError::NoDiscAtOnce, u"The current recorder does not support Disc-At-Once recording."),
    Row(ApiError::CannotConnectTransfer, u"Error: Can\u00B4t connect TRF."),
};

// The empty table has to be caught first, because front() of an empty span is undefined. A code
// without a row takes the first one with its kind and text: 99 against kApiErrors gives "Unknown
// Vorx API error", so that row must stay at the top.
LocalizedErrorType FindType(std::span<const LocalizedErrorType> table, int32_t code) {
  if (table.empty()) return {0, ErrorKind::Error, u"No LocalizedErrorType map", /*fatal=*/true};
  const auto found = std::ranges::find(table, code, &LocalizedErrorType::code);
  return found != table.end() ? *found : table.front();
}

}  // namespace

CLocalizedError::CLocalizedError(std::u16string_view source_file, int32_t source_line, int32_t code,
                                 std::span<const LocalizedErrorType> table, std::u16string_view tag)
    : CVorxError(source_file, source_line, code),
      type_(FindType(table, code)),
      tag_(tag.empty() ? u"unknown" : tag) {}

CLocalizedError::CLocalizedError(std::u16string_view source_file, int32_t source_line,
                                 ApiError error)
    : CLocalizedError(source_file, source_line, ToNumber(error), kApiErrors, u"VORXAPI") {}

CVorxError::Lines CLocalizedError::Describe(DescriptionStyle style) const {
  const Lines lines = CVorxError::Describe(style);
  // Only the first line is passed on, so the answer is exactly one line whatever the base class
  // returns.
  if (lines.empty() || lines.front().empty()) return {std::u16string(type_.text)};
  return {lines.front()};
}

}  // namespace vorx
