// Japanese CD-TEXT is written in double-byte characters only.
#pragma once

#include <string>
#include <string_view>

namespace vorx {

// From Shift-JIS (code page 932) to Shift-JIS without single-byte characters: ASCII and
// half-width katakana become their full-width forms, a half-width katakana followed by a voiced
// or semi-voiced mark takes the mark into one character, and a control character becomes a
// full-width space so that the pairs stay whole. A lead byte without its second byte is dropped.
// The result has two bytes for each character, so at most twice the input's size.
std::string ConvertToFullWidth(std::string_view shift_jis);

}  // namespace vorx
