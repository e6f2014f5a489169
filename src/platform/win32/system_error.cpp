#include "platform/system_error.h"

#include <windows.h>

#include <iterator>
#include <string_view>

namespace vorx::platform {

SystemError LastSystemError() {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? error : kErrorGeneralFailure;
}

std::u16string SystemErrorText(SystemError error) {
  wchar_t buffer[1024];
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                     MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, std::size(buffer), nullptr);
  const size_t end = std::wstring_view(buffer, length).find_last_not_of(L" \r\n") + 1;
  return {buffer, buffer + end};
}

}  // namespace vorx::platform
