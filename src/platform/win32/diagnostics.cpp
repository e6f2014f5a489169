#include "platform/diagnostics.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace vorx::platform {

void WriteDebugOutput(const std::u16string& text) { OutputDebugStringW(AsWide(text)); }

void ShowMessageBox(const std::u16string& text) {
  MessageBoxW(nullptr, AsWide(text), L"Vorx", MB_OK);
}

}  // namespace vorx::platform
