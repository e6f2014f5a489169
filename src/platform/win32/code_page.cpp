#include "platform/code_page.h"

#include <windows.h>

#include "platform/flags.h"
#include "platform/win32/wide_text.h"

namespace vorx::platform {

std::optional<std::u16string> DecodeText(std::string_view text, CodePage code_page) {
  if (text.empty()) return std::u16string();
  const auto convert = [&](char16_t* out, int room) {
    return MultiByteToWideChar(ToNumber(code_page), 0, text.data(), text.size(), AsWide(out), room);
  };
  std::u16string result(convert(nullptr, 0), u'\0');
  if (result.empty() || convert(result.data(), result.size()) == 0) return std::nullopt;
  return result;
}

std::optional<std::string> EncodeText(std::u16string_view text, CodePage code_page, bool exactly) {
  if (text.empty()) return std::string();
  DWORD flags = exactly ? WC_NO_BEST_FIT_CHARS : 0;
  const auto convert = [&](char* out, int room) {
    return WideCharToMultiByte(ToNumber(code_page), flags, AsWide(text.data()), text.size(), out,
                               room, nullptr, nullptr);
  };
  int size = convert(nullptr, 0);
  // UTF-8 and a few other pages take no flags.
  if (size == 0 && flags != 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;
    size = convert(nullptr, 0);
  }
  std::string result(size, '\0');
  if (result.empty() || convert(result.data(), result.size()) == 0) return std::nullopt;
  return result;
}

bool HasDoubleByteCodePage() {
  CPINFO info;
  return GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 2;
}

}  // namespace vorx::platform
