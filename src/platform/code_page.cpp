/*
 * Wraps the platform's conversions so that they still give a text when the system lacks the code
 * page: a plain loop then converts unit by unit.
 */
#include "platform/code_page.h"

namespace vorx {

std::u16string ConvertToWide(std::string_view text, CodePage code_page) {
  if (auto decoded = platform::DecodeText(text, code_page)) return std::move(*decoded);
  std::u16string widened;
  // Plain char is unsigned on some platforms; the inner cast makes the sign extension the same on
  // all.
  for (const char c : text) widened += static_cast<char16_t>(static_cast<signed char>(c));
  return widened;
}

namespace {

std::string Encode(std::u16string_view text, CodePage code_page, bool exactly) {
  if (auto encoded = platform::EncodeText(text, code_page, exactly)) return std::move(*encoded);
  std::string low_bytes;
  // U+20AC gives 0xAC.
  for (const char16_t c : text) low_bytes += static_cast<char>(c);
  return low_bytes;
}

}  // namespace

std::string ConvertToNarrow(std::u16string_view text, CodePage code_page) {
  return Encode(text, code_page, /*exactly=*/false);
}

std::string ConvertToNarrowExactly(std::u16string_view text, CodePage code_page) {
  return Encode(text, code_page, /*exactly=*/true);
}

std::u16string AnsiPtrToWString(const char* text) {
  // A string_view cannot be built from null, so null is sorted out first.
  return text ? ConvertToWide(text, CodePage::ThreadAnsi) : std::u16string();
}

}  // namespace vorx
