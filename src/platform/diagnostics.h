// Messages for a developer or a person in front of the machine, past the application.
#pragma once

#include <string>

namespace vorx::platform {

// To the debugger. Linux has no such channel; there it goes to the standard error stream.
void WriteDebugOutput(const std::u16string& text);

// In a box that waits for the user. On Linux it too goes to the standard error stream.
void ShowMessageBox(const std::u16string& text);

}  // namespace vorx::platform
