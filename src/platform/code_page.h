// Conversions between UTF-16 and the 8-bit text of a code page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorx {

// Windows' code-page numbers; any other that the system knows may be used too.
enum class CodePage : uint32_t {
  Ansi = 0,        // the system's; on Linux UTF-8, converted as FromNameBytes() does
  Oem = 1,         // the system's DOS page; 437 on Linux
  ThreadAnsi = 3,  // that of the thread's locale; on Linux the same
  DosUs = 437,
  ShiftJis = 932,
  Windows1252 = 1252,
  Latin1 = 28591,
  Utf8 = 65001,
};

// Bytes that mean nothing in the code page become a replacement character. When the system lacks
// the code page, each byte is widened with its sign (0xE9 becomes 0xFFE9).
std::u16string ConvertToWide(std::string_view text, CodePage code_page = CodePage::Ansi);

// Characters that the code page lacks become '?' or, on Windows, a similar character. When the
// system lacks the code page, each character gives its low byte.
std::string ConvertToNarrow(std::u16string_view text, CodePage code_page = CodePage::Ansi);

// As ConvertToNarrow, but a character that the code page lacks always becomes '?', never a similar
// one. For names from a disc: in code page 1252 the similar character of "\uFF3C" is '\'.
std::string ConvertToNarrowExactly(std::u16string_view text, CodePage code_page = CodePage::Ansi);

// For a caller's text, which may be null.
std::u16string AnsiPtrToWString(const char* text);

namespace platform {

// The conversions above, but answering nothing when the system lacks the code page.
std::optional<std::u16string> DecodeText(std::string_view text, CodePage code_page);
std::optional<std::string> EncodeText(std::u16string_view text, CodePage code_page,
                                      bool exactly = false);

// Whether the process runs with an East Asian code page. Never on Linux.
bool HasDoubleByteCodePage();

}  // namespace platform
}  // namespace vorx
