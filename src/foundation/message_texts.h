// Texts for people, put together from the message file, the error list and the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/format.h"
#include "support/errors/error_list.h"
#include "support/text/messages.h"

namespace vorx {

// Line `line` of a text, counted from 0; empty when it has fewer.
std::u16string LineOf(std::u16string_view text, size_t line);

// One line of an interface text of the message file, after formatting it with the arguments.
template <typename... Arguments>
std::u16string LoadApiStringLine(int32_t number, size_t line, const Arguments&... arguments) {
  return LineOf(FormatStringW(LoadApiString(number), arguments...), line);
}

// Empty when the list has no such entry.
std::u16string GetErrorDescriptionAt(const CVorxErrorList& list, ErrorPosition position,
                                     bool detail);

// The first description that a search of the calling thread's list finds, newest entry first.
inline std::u16string GetFirstErrorDescription(bool detail) {
  return GetLatestErrorDescription(detail);
}

// With the user's digit grouping.
std::u16string FormatFileSize(int64_t size);

}  // namespace vorx
