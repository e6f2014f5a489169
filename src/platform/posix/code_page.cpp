#include "platform/code_page.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/flags.h"
#include "platform/unicode.h"

namespace vorx::platform {
namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// Callers' paths come in this page, so it must carry every file name without loss.
bool IsAnsi(CodePage page) { return page == CodePage::Ansi || page == CodePage::ThreadAnsi; }

std::string IconvName(CodePage page) {
  if (page == CodePage::Latin1) return "ISO-8859-1";
  return "CP" + std::to_string(ToNumber(page == CodePage::Oem ? CodePage::DosUs : page));
}

// Converts between strings of `From` and `To` units. A unit that cannot be converted is replaced.
template <typename To, typename From>
std::optional<std::basic_string<To>> Convert(std::basic_string_view<From> text,
                                             const char* from_name, const char* to_name,
                                             To replacement) {
  // No code page spends more than this on one unit of the input.
  constexpr size_t kMaxUnitsPerUnit = 4;
  std::basic_string<To> result(text.size() * kMaxUnitsPerUnit, To{});

  const iconv_t converter = iconv_open(to_name, from_name);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;

  char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
  char* out = reinterpret_cast<char*>(result.data());
  size_t in_left = text.size() * sizeof(From);
  size_t out_left = result.size() * sizeof(To);
  while (in_left > 0 && iconv(converter, &in, &in_left, &out, &out_left) == size_t(-1)) {
    if (errno == E2BIG || out_left < sizeof(To)) break;
    std::memcpy(out, &replacement, sizeof(To));
    out += sizeof(To);
    out_left -= sizeof(To);
    in += sizeof(From);
    in_left -= sizeof(From);
  }
  iconv(converter, nullptr, nullptr, &out, &out_left);  // flushes a pending character
  iconv_close(converter);

  result.resize(result.size() - out_left / sizeof(To));
  return result;
}

}  // namespace

std::optional<std::u16string> DecodeText(std::string_view text, CodePage code_page) {
  if (IsAnsi(code_page)) return FromNameBytes(text);
  if (code_page == CodePage::Utf8) return FromUtf8(text);
  return Convert(text, IconvName(code_page).c_str(), kUtf16, u'\uFFFD');
}

// iconv has no similar characters to fall back on, so every conversion is exact.
std::optional<std::string> EncodeText(std::u16string_view text, CodePage code_page, bool) {
  if (IsAnsi(code_page)) return ToNameBytes(text);
  if (code_page == CodePage::Utf8) return ToUtf8(text);
  return Convert(text, kUtf16, IconvName(code_page).c_str(), '?');
}

bool HasDoubleByteCodePage() { return false; }

}  // namespace vorx::platform
