/*
 * Maps letter case, compares text without regard to case and matches wildcards, one UTF-16 code
 * unit at a time and independent of the locale. A compact list of letter pairs is unfolded on
 * first need into two full lookup tables, which the mapping functions share; ASCII letters bypass
 * them. Comparison and wildcard matching both fold to lower case through ToLower(), so they agree
 * on which letters are equal. Surrogates are in no pair, so letters beyond U+FFFF keep their case.
 */
#include "platform/text_case.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

namespace vorx {
namespace {

// `count` pairs of letters, each `stride` code units after the one before.
struct CaseRun {
  char16_t first_upper;
  char16_t first_lower;
  uint8_t count;
  // 1 where the capitals and the small letters form separate blocks, 2 where they alternate.
  // {0x0139, 0x013A, 8, 2} stands for 0139/013A, 013B/013C and so on up to 0147/0148.
  uint8_t stride;
};

// Unicode 14.0: the pairs in which each letter is the other's simple case mapping.
// clang-format off
constexpr CaseRun kCaseRuns[] = {
    {0x0041, 0x0061, 26, 1}, {0x00C0, 0x00E0, 23, 1}, {0x00D8, 0x00F8, 7, 1},
    {0x0100, 0x0101, 24, 2}, {0x0132, 0x0133, 3, 2},  {0x0139, 0x013A, 8, 2},
    {0x014A, 0x014B, 23, 2}, {0x0178, 0x00FF, 1, 1},  {0x0179, 0x017A, 3, 2},
    {0x0181, 0x0253, 1, 1},  {0x0182, 0x0183, 2, 2},  {0x0186, 0x0254, 1, 1},
    {0x0187, 0x0188, 1, 1},  {0x0189, 0x0256, 2, 1},  {0x018B, 0x018C, 1, 1},
    {0x018E, 0x01DD, 1, 1},  {0x018F, 0x0259, 1, 1},  {0x0190, 0x025B, 1, 1},
    {0x0191, 0x0192, 1, 1},  {0x0193, 0x0260, 1, 1},  {0x0194, 0x0263, 1, 1},
    {0x0196, 0x0269, 1, 1},  {0x0197, 0x0268, 1, 1},  {0x0198, 0x0199, 1, 1},
    {0x019C, 0x026F, 1, 1},  {0x019D, 0x0272, 1, 1},  {0x019F, 0x0275, 1, 1},
    {0x01A0, 0x01A1, 3, 2},  {0x01A6, 0x0280, 1, 1},  {0x01A7, 0x01A8, 1, 1},
    {0x01A9, 0x0283, 1, 1},  {0x01AC, 0x01AD, 1, 1},  {0x01AE, 0x0288, 1, 1},
    {0x01AF, 0x01B0, 1, 1},  {0x01B1, 0x028A, 2, 1},  {0x01B3, 0x01B4, 2, 2},
    {0x01B7, 0x0292, 1, 1},  {0x01B8, 0x01B9, 1, 1},  {0x01BC, 0x01BD, 1, 1},
    {0x01C4, 0x01C6, 1, 1},  {0x01C7, 0x01C9, 1, 1},  {0x01CA, 0x01CC, 1, 1},
    {0x01CD, 0x01CE, 8, 2},  {0x01DE, 0x01DF, 9, 2},  {0x01F1, 0x01F3, 1, 1},
    {0x01F4, 0x01F5, 1, 1},  {0x01F6, 0x0195, 1, 1},  {0x01F7, 0x01BF, 1, 1},
    {0x01F8, 0x01F9, 20, 2}, {0x0220, 0x019E, 1, 1},  {0x0222, 0x0223, 9, 2},
    {0x023A, 0x2C65, 1, 1},  {0x023B, 0x023C, 1, 1},  {0x023D, 0x019A, 1, 1},
    {0x023E, 0x2C66, 1, 1},  {0x0241, 0x0242, 1, 1},  {0x0243, 0x0180, 1, 1},
    {0x0244, 0x0289, 1, 1},  {0x0245, 0x028C, 1, 1},  {0x0246, 0x0247, 5, 2},
    {0x0370, 0x0371, 2, 2},  {0x0376, 0x0377, 1, 1},  {0x037F, 0x03F3, 1, 1},
    {0x0386, 0x03AC, 1, 1},  {0x0388, 0x03AD, 3, 1},  {0x038C, 0x03CC, 1, 1},
    {0x038E, 0x03CD, 2, 1},  {0x0391, 0x03B1, 17, 1}, {0x03A3, 0x03C3, 9, 1},
    {0x03CF, 0x03D7, 1, 1},  {0x03D8, 0x03D9, 12, 2}, {0x03F7, 0x03F8, 1, 1},
    {0x03F9, 0x03F2, 1, 1},  {0x03FA, 0x03FB, 1, 1},  {0x03FD, 0x037B, 3, 1},
    {0x0400, 0x0450, 16, 1}, {0x0410, 0x0430, 32, 1}, {0x0460, 0x0461, 17, 2},
    {0x048A, 0x048B, 27, 2}, {0x04C0, 0x04CF, 1, 1},  {0x04C1, 0x04C2, 7, 2},
    {0x04D0, 0x04D1, 48, 2}, {0x0531, 0x0561, 38, 1}, {0x10A0, 0x2D00, 38, 1},
    {0x10C7, 0x2D27, 1, 1},  {0x10CD, 0x2D2D, 1, 1},  {0x13A0, 0xAB70, 80, 1},
    {0x13F0, 0x13F8, 6, 1},  {0x1C90, 0x10D0, 43, 1}, {0x1CBD, 0x10FD, 3, 1},
    {0x1E00, 0x1E01, 75, 2}, {0x1EA0, 0x1EA1, 48, 2}, {0x1F08, 0x1F00, 8, 1},
    {0x1F18, 0x1F10, 6, 1},  {0x1F28, 0x1F20, 8, 1},  {0x1F38, 0x1F30, 8, 1},
    {0x1F48, 0x1F40, 6, 1},  {0x1F59, 0x1F51, 4, 2},  {0x1F68, 0x1F60, 8, 1},
    {0x1FB8, 0x1FB0, 2, 1},  {0x1FBA, 0x1F70, 2, 1},  {0x1FC8, 0x1F72, 4, 1},
    {0x1FD8, 0x1FD0, 2, 1},  {0x1FDA, 0x1F76, 2, 1},  {0x1FE8, 0x1FE0, 2, 1},
    {0x1FEA, 0x1F7A, 2, 1},  {0x1FEC, 0x1FE5, 1, 1},  {0x1FF8, 0x1F78, 2, 1},
    {0x1FFA, 0x1F7C, 2, 1},  {0x2132, 0x214E, 1, 1},  {0x2160, 0x2170, 16, 1},
    {0x2183, 0x2184, 1, 1},  {0x24B6, 0x24D0, 26, 1}, {0x2C00, 0x2C30, 48, 1},
    {0x2C60, 0x2C61, 1, 1},  {0x2C62, 0x026B, 1, 1},  {0x2C63, 0x1D7D, 1, 1},
    {0x2C64, 0x027D, 1, 1},  {0x2C67, 0x2C68, 3, 2},  {0x2C6D, 0x0251, 1, 1},
    {0x2C6E, 0x0271, 1, 1},  {0x2C6F, 0x0250, 1, 1},  {0x2C70, 0x0252, 1, 1},
    {0x2C72, 0x2C73, 1, 1},  {0x2C75, 0x2C76, 1, 1},  {0x2C7E, 0x023F, 2, 1},
    {0x2C80, 0x2C81, 50, 2}, {0x2CEB, 0x2CEC, 2, 2},  {0x2CF2, 0x2CF3, 1, 1},
    {0xA640, 0xA641, 23, 2}, {0xA680, 0xA681, 14, 2}, {0xA722, 0xA723, 7, 2},
    {0xA732, 0xA733, 31, 2}, {0xA779, 0xA77A, 2, 2},  {0xA77D, 0x1D79, 1, 1},
    {0xA77E, 0xA77F, 5, 2},  {0xA78B, 0xA78C, 1, 1},  {0xA78D, 0x0265, 1, 1},
    {0xA790, 0xA791, 2, 2},  {0xA796, 0xA797, 10, 2}, {0xA7AA, 0x0266, 1, 1},
    {0xA7AB, 0x025C, 1, 1},  {0xA7AC, 0x0261, 1, 1},  {0xA7AD, 0x026C, 1, 1},
    {0xA7AE, 0x026A, 1, 1},  {0xA7B0, 0x029E, 1, 1},  {0xA7B1, 0x0287, 1, 1},
    {0xA7B2, 0x029D, 1, 1},  {0xA7B3, 0xAB53, 1, 1},  {0xA7B4, 0xA7B5, 8, 2},
    {0xA7C4, 0xA794, 1, 1},  {0xA7C5, 0x0282, 1, 1},  {0xA7C6, 0x1D8E, 1, 1},
    {0xA7C7, 0xA7C8, 2, 2},  {0xA7D0, 0xA7D1, 1, 1},  {0xA7D6, 0xA7D7, 2, 2},
    {0xA7F5, 0xA7F6, 1, 1},  {0xFF21, 0xFF41, 26, 1},
};
// clang-format on

struct CaseTables {
  CaseTables() {
    // Every code unit starts as its own mapping, so whatever is in no run, such as a digit or
    // U+00DF, comes back unchanged.
    std::iota(upper.begin(), upper.end(), char16_t{0});
    lower = upper;
    for (const CaseRun& run : kCaseRuns) {
      // `step` counts code units, not pairs: 8 pairs with stride 2 take the steps 0, 2, up to 14.
      for (int step = 0; step < run.count * run.stride; step += run.stride) {
        // Each pair is entered in both directions. For U+0178 and U+00FF, upper[0x00FF] becomes
        // 0x0178 and lower[0x0178] becomes 0x00FF.
        upper[run.first_lower + step] = run.first_upper + step;
        lower[run.first_upper + step] = run.first_lower + step;
      }
    }
  }

  // One entry for each value of char16_t, so a lookup needs no range check. Each table takes 128
  // KiB.
  std::array<char16_t, 0x10000> upper;
  std::array<char16_t, 0x10000> lower;
};

const CaseTables& Tables() {
  // Built by the first call; the language makes other threads wait until it is complete. After
  // that the tables are only read, so no lock is needed.
  static const CaseTables tables;
  return tables;
}

// Maps one unit to one unit, so the result is as long as the text. EqualsNoCase() relies on that
// when it compares lengths first.
std::u16string MapEach(std::u16string_view text, char16_t (*map)(char16_t)) {
  std::u16string result(text);
  for (char16_t& c : result) c = map(c);
  return result;
}

constexpr bool IsAscii(char16_t c) { return c < 0x80; }

}  // namespace

// The ASCII branch also spares plain ASCII text the cost of building the tables.
char16_t ToUpper(char16_t c) { return IsAscii(c) ? ToUpperAscii(c) : Tables().upper[c]; }
char16_t ToLower(char16_t c) { return IsAscii(c) ? ToLowerAscii(c) : Tables().lower[c]; }

// The parameter type of MapEach() selects the single-character overload here, not this function
// itself.
std::u16string ToUpper(std::u16string_view text) { return MapEach(text, ToUpper); }
std::u16string ToLower(std::u16string_view text) { return MapEach(text, ToLower); }
std::u16string ToUpperAscii(std::u16string_view text) { return MapEach(text, ToUpperAscii); }

// Only the sign of the result has a meaning: negative when `a` sorts first. The order is that of
// the lower-case code units, not of a dictionary: "_" (0x5F) comes before "A", which counts as
// 0x61.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  for (size_t i = 0, common = std::min(a.size(), b.size()); i < common; ++i) {
    // Identical units need no folding, which saves two lookups for most of a nearly equal text.
    if (a[i] == b[i]) continue;
    // The subtraction is done in int, so it cannot wrap. Zero means the units differ in case only,
    // and the loop goes on.
    if (const int difference = ToLower(a[i]) - ToLower(b[i])) return difference;
  }
  // With an equal common part the shorter text comes first: "ab" against "ABC" gives 0 - 1 = -1.
  return (a.size() > b.size()) - (a.size() < b.size());
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// The pattern must cover the whole text. '*' stands for any run of units, even an empty one, and
// '?' for exactly one; a letter matches in either case. There is no recursion: at worst the work
// grows with the product of the two lengths.
bool MatchesWildcard(std::u16string_view text, std::u16string_view pattern) {
  size_t in_text = 0;
  size_t in_pattern = 0;
  // On a mismatch only the latest '*' needs to take one more character.
  size_t after_star = pattern.npos;
  // Where the run taken by the latest '*' ends in the text. It grows with each retry, which is why
  // the loop must end.
  size_t star_end = 0;
  while (in_text < text.size()) {
    const bool has_pattern = in_pattern < pattern.size();
    // Tested before the literal comparison, so that a '*' in the pattern stays a wildcard even
    // when the text has a '*' at that place.
    if (has_pattern && pattern[in_pattern] == u'*') {
      // The star first takes nothing; the pattern goes on behind it while the text stays where it
      // is.
      after_star = ++in_pattern;
      star_end = in_text;
    } else if (has_pattern && (pattern[in_pattern] == u'?' ||
                               ToLower(pattern[in_pattern]) == ToLower(text[in_text]))) {
      ++in_pattern;
      ++in_text;
    } else if (after_star != pattern.npos) {
      // Also reached when the pattern is used up but text is left. "*b" on "abcb" matches the b at
      // 1, finds c left over, and retries from 2 and then 3, where the last b ends both.
      in_pattern = after_star;
      in_text = ++star_end;
    } else {
      return false;
    }
  }
  // The text is used up, so only stars, which can be empty, may remain: "ab" matches "ab**" but
  // not "ab?". Empty text skips the loop and matches an empty pattern or one made of stars.
  return pattern.find_first_not_of(u'*', in_pattern) == pattern.npos;
}

}  // namespace vorx
