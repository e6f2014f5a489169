/*
 * Helpers for copying, trimming, cutting, replacing and number parsing. Several lean on npos being
 * the largest size_t, so that npos + 1 is 0 and a count of npos means the rest.
 */
#include "support/text/text.h"

#include <algorithm>

namespace vorx {
namespace {

template <typename Char>
size_t CopyTerminated(std::span<Char> field, std::basic_string_view<Char> text) {
  // An empty field has no place even for the terminator, and size() - 1 would wrap.
  if (field.empty()) return 0;
  const size_t count = text.copy(field.data(), field.size() - 1);
  field[count] = 0;
  return count;
}

}  // namespace

size_t CopyText(std::span<char16_t> field, std::u16string_view text) {
  return CopyTerminated(field, text);
}

size_t CopyText(std::span<char> field, std::string_view text) {
  return CopyTerminated(field, text);
}

std::u16string_view TrimLeft(std::u16string_view text, std::u16string_view set) {
  // Text made up wholly of `set` gives npos, which substr() would reject with an exception; the
  // minimum turns it into an empty view.
  return text.substr(std::min(text.find_first_not_of(set), text.size()));
}

std::u16string_view TrimRight(std::u16string_view text, std::u16string_view set) {
  return text.substr(0, text.find_last_not_of(set) + 1);
}

std::u16string_view Trim(std::u16string_view text, std::u16string_view set) {
  return TrimLeft(TrimRight(text, set), set);
}

std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separators) {
  std::vector<std::u16string> pieces;
  for (;;) {
    const size_t end = text.find_first_of(separators);
    // Without a further separator this takes the rest, so "a," gives "a" and an empty piece.
    pieces.emplace_back(text.substr(0, end));
    if (end == text.npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

size_t ReplaceAll(std::u16string& text, std::u16string_view what, std::u16string_view with) {
  // An empty `what` would be found at the same place forever.
  if (what.empty()) return 0;
  std::u16string result;
  size_t count = 0;
  size_t done = 0;
  for (size_t found; (found = text.find(what, done)) != text.npos; ++count) {
    result.append(text, done, found - done).append(with);
    done = found + what.size();
  }
  text = std::move(result.append(text, done));
  return count;
}

int32_t ParseInt(std::u16string_view text) {
  text = TrimLeft(text);
  const bool negative = text.starts_with(u'-');
  if (negative || text.starts_with(u'+')) text.remove_prefix(1);
  // One more for negatives, so that -2147483648 can be reached. Clamping after each digit also
  // keeps the 64-bit product from overflowing, however long the number is.
  const int64_t limit = int64_t{INT32_MAX} + negative;
  int64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    value = std::min(value * 10 + (c - u'0'), limit);
  }
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace vorx
