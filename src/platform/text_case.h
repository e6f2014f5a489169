// Letter case. The mapping is Unicode's one-to-one mapping of the basic plane; it does not depend
// on the locale or the system, so the same names give the same disc everywhere.
#pragma once

#include <string>
#include <string_view>

namespace vorx {

char16_t ToUpper(char16_t c);
char16_t ToLower(char16_t c);
std::u16string ToUpper(std::u16string_view text);
std::u16string ToLower(std::u16string_view text);

// These change only the letters A to Z.
constexpr char16_t ToUpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }
constexpr char16_t ToLowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }
std::u16string ToUpperAscii(std::u16string_view text);

// Negative, 0 or positive. The texts are compared in lower case, so '_' sorts before the letters.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// '*' stands for any run of characters and '?' for one; letter case is ignored.
bool MatchesWildcard(std::u16string_view text, std::u16string_view pattern);

// The order of CompareNoCase(), for maps and sets.
struct LessNoCase {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const {
    return CompareNoCase(a, b) < 0;
  }
};

}  // namespace vorx
