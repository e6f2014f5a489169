// Small operations on text. Letter case is in platform/text_case.h, formatting in
// platform/format.h and code pages in platform/code_page.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorx {

constexpr std::u16string_view kWhitespace = u" \t\r\n\v\f";

// A view of a caller's text, which may be null.
constexpr std::u16string_view TextOrEmpty(const char16_t* text) { return text ? text : u""; }

// The text before the first 0 of a field that need not hold one.
constexpr std::u16string_view UpToTerminator(std::u16string_view field) {
  return field.substr(0, field.find(u'\0'));
}
constexpr std::string_view UpToTerminator(std::string_view field) {
  return field.substr(0, field.find('\0'));
}

template <size_t kSize>
constexpr std::string_view FieldText(const char (&field)[kSize]) {
  return UpToTerminator(std::string_view(field, kSize));
}

// Copies as much as fits in front of a terminator. Answers the number of characters copied.
size_t CopyText(std::span<char16_t> field, std::u16string_view text);
size_t CopyText(std::span<char> field, std::string_view text);

// The results are views of `text`.
std::u16string_view TrimLeft(std::u16string_view text, std::u16string_view set = kWhitespace);
std::u16string_view TrimRight(std::u16string_view text, std::u16string_view set = kWhitespace);
std::u16string_view Trim(std::u16string_view text, std::u16string_view set = kWhitespace);

// Cuts at each of the separators. Empty pieces stay, so there is always at least one piece.
std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separators);
inline std::vector<std::u16string> SplitLines(std::u16string_view text) {
  return Split(text, u"\n");
}

// Replaces from left to right, never scanning what it inserted. Answers how often it replaced.
size_t ReplaceAll(std::u16string& text, std::u16string_view what, std::u16string_view with);

// The decimal number at the start, after white space and a sign; 0 when there is none. It
// saturates.
int32_t ParseInt(std::u16string_view text);

}  // namespace vorx
