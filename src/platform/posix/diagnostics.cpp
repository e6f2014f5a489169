#include "platform/diagnostics.h"

#include <cstdio>

#include "platform/unicode.h"

namespace vorx::platform {

void WriteDebugOutput(const std::u16string& text) { std::fputs(ToUtf8(text).c_str(), stderr); }

void ShowMessageBox(const std::u16string& text) { WriteDebugOutput(text); }

}  // namespace vorx::platform
