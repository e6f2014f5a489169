/*
 * Reads versions from text or from a four-digit number and writes them as text, all on one array
 * of five parts.
 */
#include "core/versions/interface_version.h"

#include "platform/unicode.h"

namespace vorx {

InterfaceVersion InterfaceVersion::Parse(std::u16string_view text) {
  InterfaceVersion version;
  size_t part = 0;
  bool in_separator = false;
  for (char16_t c : text) {
    const bool is_digit = c >= u'0' && c <= u'9';
    if (is_digit) {
      version.parts[part] = static_cast<uint16_t>(version.parts[part] * 10 + (c - u'0'));
    } else if (!in_separator && ++part == version.parts.size()) {
      // A fifth separator would open a sixth part, so reading stops here and the index stays in
      // range.
      break;
    }
    in_separator = !is_digit;
  }
  return version;
}

InterfaceVersion InterfaceVersion::Unfold(uint32_t number) {
  const auto digit = [number](uint32_t unit) { return static_cast<uint16_t>(number / unit % 10); };
  return {digit(1000), digit(100), digit(10), digit(1)};
}

std::u16string InterfaceVersion::ToString(char16_t separator) const {
  const size_t count = parts.back() == 0 ? parts.size() - 1 : parts.size();
  std::u16string text;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) text += separator;
    text += FromUtf8(std::to_string(parts[i]));
  }
  return text;
}

}  // namespace vorx
