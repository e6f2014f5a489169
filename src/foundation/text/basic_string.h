// The engine's own string classes. They are standard strings with a few more operations, which
// take indices as int, clip them to the text and answer -1 for "not found".
#pragma once

#include <algorithm>
#include <string>

#include "platform/code_page.h"
#include "platform/format.h"
#include "platform/text_case.h"

namespace vorx {

template <typename Char>
class CBasicString : public std::basic_string<Char> {
 public:
  using Base = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;

  CBasicString() = default;
  CBasicString(Base text) : Base(std::move(text)) {}
  explicit CBasicString(View text) : Base(text) {}
  // A null text is empty. At most `limit` characters are taken; -1 takes all.
  CBasicString(const Char* text, int limit = -1) {
    for (; text && *text && limit != 0; limit -= limit > 0) this->push_back(*text++);
  }
  CBasicString(CodePage code_page, std::string_view text) requires std::same_as<Char, char16_t>
      : Base(ConvertToWide(text, code_page)) {}
  CBasicString(CodePage code_page, std::u16string_view text) requires std::same_as<Char, char>
      : Base(ConvertToNarrow(text, code_page)) {}

  int GetLength() const { return static_cast<int>(this->size()); }

  void AssignText(const Char* text) { *this = CBasicString(text); }
  void Append(const Char* text) { this->append(text ? View(text) : View()); }
  void AppendChar(Char c) {
    if (c != 0) this->push_back(c);
  }

  int Find(const Char* text, int start = 0) const {
    return text && Has(start) ? ToIndex(this->find(text, start)) : -1;
  }
  int FindChar(Char c, int start = 0) const {
    return Has(start) ? ToIndex(this->find(c, start)) : -1;
  }
  // The terminator counts: a search for 0 answers the length.
  int ReverseFindChar(Char c) const { return c == 0 ? GetLength() : ToIndex(this->rfind(c)); }

  // A count of -1 takes all.
  CBasicString Left(int count) const { return Mid(0, count); }
  CBasicString Right(int count) const {
    return Mid(count < 0 ? 0 : std::max(GetLength() - count, 0));
  }
  CBasicString Mid(int start, int count = -1) const {
    return Has(start) ? this->substr(start, count < 0 ? Base::npos : count) : Base();
  }

  int CompareNoCase(std::u16string_view other) const { return vorx::CompareNoCase(*this, other); }
  int CompareNoCaseNarrowText(std::string_view other) const {
    return CompareNoCase(ConvertToWide(other));
  }

 private:
  bool Has(int index) const { return index >= 0 && index < GetLength(); }
  static int ToIndex(size_t found) { return found == Base::npos ? -1 : static_cast<int>(found); }
};

// Formats into `text`, cutting the result to 16383 characters. Answers the new length.
template <typename... Arguments>
int FormatWString(std::u16string& text, std::u16string_view format, const Arguments&... arguments) {
  constexpr size_t kLongest = 16383;
  text = FormatStringW(format, arguments...).substr(0, kLongest);
  return static_cast<int>(text.size());
}

// Compares at most `limit` characters (-1: all) as unsigned numbers and answers -1, 0 or 1. A null
// text comes before every other.
inline int WideStrNCmp(const char16_t* a, const char16_t* b, int limit = -1) {
  if (!a || !b) return (a != nullptr) - (b != nullptr);
  for (; limit != 0; limit -= limit > 0, ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) break;
  }
  return 0;
}

}  // namespace vorx
