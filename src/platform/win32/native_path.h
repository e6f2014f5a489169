// Paths as the system calls take them.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace vorx::platform {

// A path that may not fit into MAX_PATH comes in the "\\?\" form. Empty, which names no file, when
// the path holds a NUL.
std::wstring NativePath(std::u16string_view path);

// Whether the system, outside the "\\?\" form, would drop the dots and blanks that end a name of
// the path, or open a device for a name such as "aux.txt", and so miss a file that a folder lists.
bool HasNameTheSystemChanges(std::u16string_view path);
// The absolute form of a path, with each of its names as it is written. For AbsolutePath().
std::u16string LiteralAbsolutePath(std::u16string_view path);

inline SystemError ErrorOf(BOOL succeeded) { return succeeded ? kSuccess : LastSystemError(); }

// The text of a call (buffer, size) that answers its length, the room it needs, or 0 on failure.
template <typename Query>
std::u16string QueryText(Query query) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = query(text.data(), static_cast<DWORD>(text.size()));
    if (length < text.size()) return {text.begin(), text.begin() + length};
    text.resize(length + 1);
  }
}

}  // namespace vorx::platform
