// Small operations on the text of names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "support/text/text.h"

namespace vorx {

// The characters before the terminator, looking at no more than `limit`.
constexpr size_t BoundedLength(const char16_t* text, size_t limit) {
  size_t length = 0;
  while (text && length < limit && text[length] != u'\0') ++length;
  return length;
}

constexpr bool HasNonLatin1Char(std::u16string_view text) {
  return std::ranges::any_of(text, [](char16_t c) { return c > 0xFF; });
}

// Blanks are U+0020 only. The results are views of `text`.
inline std::u16string_view TrimLeftBlanks(std::u16string_view text) { return TrimLeft(text, u" "); }
inline std::u16string_view TrimRightBlanks(std::u16string_view text) {
  return TrimRight(text, u" ");
}
inline std::u16string_view TrimBlanks(std::u16string_view text) { return Trim(text, u" "); }
inline void StripTrailingBlanks(char16_t* text) {
  if (text) text[TrimRightBlanks(text).size()] = u'\0';
}

// A place in a text, which it does not own.
class WideCharCursor {
 public:
  static constexpr int kLast = -1;

  // A start outside the text counts as 0.
  constexpr explicit WideCharCursor(std::u16string_view text, int start = 0) : text_(text) {
    MoveTo(start == kLast ? static_cast<int>(text.size()) - 1 : start);
  }

  // Stays, and answers false, when the index lies outside the text.
  constexpr bool MoveTo(int index) {
    if (index < 0 || static_cast<size_t>(index) >= text_.size()) return false;
    index_ = static_cast<size_t>(index);
    return true;
  }
  // Answers whether the new place lies inside the text.
  constexpr bool MoveNext() {
    index_ = std::min(index_ + 1, text_.size());
    return index_ < text_.size();
  }
  // At the end, the character is 0 and the answer false.
  constexpr bool GetChar(char16_t* c) const {
    *c = index_ < text_.size() ? text_[index_] : u'\0';
    return index_ < text_.size();
  }

 private:
  std::u16string_view text_;
  size_t index_ = 0;
};

}  // namespace vorx
