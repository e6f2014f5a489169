#include "platform/unicode.h"

#include <optional>
#include <type_traits>

namespace vorx {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;

// What becomes of bytes that are not UTF-8.
enum class StrayBytes { Replace, Escape };

bool IsHighSurrogate(char32_t c) { return (c & ~0x3FFu) == kHighSurrogates; }
bool IsLowSurrogate(char32_t c) { return (c & ~0x3FFu) == kLowSurrogates; }
bool IsSurrogate(char32_t c) { return IsHighSurrogate(c) || IsLowSurrogate(c); }
// Never an ASCII byte, so an escape cannot stand for a separator or a terminator.
bool IsEscapedByte(char32_t c) { return c >= kLowSurrogates + 0x80 && c <= kLowSurrogates + 0xFF; }

void AppendUtf8(char32_t c, std::string& out) {
  static constexpr unsigned char kLeadBits[] = {0x00, 0xC0, 0xE0, 0xF0};
  int trail = (c >= 0x80) + (c >= 0x800) + (c >= kFirstSupplementary);
  out += static_cast<char>(kLeadBits[trail] | (c >> (6 * trail)));
  while (trail-- > 0) out += static_cast<char>(0x80 | ((c >> (6 * trail)) & 0x3F));
}

void AppendUtf16(char32_t c, std::u16string& out) {
  if (c < kFirstSupplementary) {
    out += static_cast<char16_t>(c);
    return;
  }
  c -= kFirstSupplementary;
  out += static_cast<char16_t>(kHighSurrogates + (c >> 10));
  out += static_cast<char16_t>(kLowSurrogates + (c & 0x3FF));
}

// Takes one sequence off the front of a non-empty text, if it is valid (RFC 3629).
std::optional<char32_t> TakeUtf8Sequence(std::string_view& text) {
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, kFirstSupplementary};
  const auto lead = static_cast<unsigned char>(text[0]);
  if ((lead & 0xC0) == 0x80 || lead >= 0xF8) return std::nullopt;
  const size_t trail = (lead >= 0xC0) + (lead >= 0xE0) + (lead >= 0xF0);
  if (trail >= text.size()) return std::nullopt;
  char32_t c = trail == 0 ? lead : lead & (0x3F >> trail);
  for (size_t i = 1; i <= trail; ++i) {
    if ((text[i] & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (text[i] & 0x3F);
  }
  if (c < kSmallest[trail] || c > kLastCodePoint || IsSurrogate(c)) return std::nullopt;
  text.remove_prefix(trail + 1);
  return c;
}

// Most names and paths are ASCII, and they convert unit by unit: copied and checked in one pass,
// with no branch for each unit. Answers whether they were.
template <typename Char, typename Out>
bool CopyIfAscii(std::basic_string_view<Char> text, Out& out) {
  out.resize(text.size());
  const Char* from = text.data();
  typename Out::value_type* to = out.data();
  unsigned bits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<std::make_unsigned_t<Char>>(from[i]);
    bits |= c;
    to[i] = static_cast<typename Out::value_type>(c);
  }
  return (bits & ~0x7Fu) == 0;
}

std::string Encode(std::u16string_view text, StrayBytes stray) {
  std::string out;
  if (CopyIfAscii(text, out)) return out;
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      c = kFirstSupplementary + ((c - kHighSurrogates) << 10) + (text[++i] - kLowSurrogates);
    }
    if (stray == StrayBytes::Escape && IsEscapedByte(c)) {
      out += static_cast<char>(c - kLowSurrogates);
    } else {
      AppendUtf8(IsSurrogate(c) ? kReplacement : c, out);
    }
  }
  return out;
}

std::u16string Decode(std::string_view text, StrayBytes stray) {
  std::u16string out;
  if (CopyIfAscii(text, out)) return out;
  out.clear();
  out.reserve(text.size());
  while (!text.empty()) {
    const char32_t escape = kLowSurrogates + static_cast<unsigned char>(text[0]);
    const std::optional<char32_t> c = TakeUtf8Sequence(text);
    if (!c) text.remove_prefix(1);
    AppendUtf16(c.value_or(stray == StrayBytes::Escape ? escape : kReplacement), out);
  }
  return out;
}

}  // namespace

std::string ToUtf8(std::u16string_view text) { return Encode(text, StrayBytes::Replace); }
std::u16string FromUtf8(std::string_view text) { return Decode(text, StrayBytes::Replace); }
std::string ToNameBytes(std::u16string_view name) { return Encode(name, StrayBytes::Escape); }
std::u16string FromNameBytes(std::string_view name) { return Decode(name, StrayBytes::Escape); }

}  // namespace vorx
