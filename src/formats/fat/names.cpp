/*
 * Makes names that FAT can hold and gives each entry of a directory a long and a short one. A
 * caller first claims a name with Claim() or ClaimSimilar(), then passes it to Assign(), which
 * derives the short name. DirectoryNames keeps both kinds in one set in upper case, so a new short
 * name cannot equal a claimed long one. The counters for numbered names only go up, which saves
 * trying old numbers again.
 */
#include "formats/fat/names.h"

#include <algorithm>
#include <array>

#include "platform/text_case.h"
#include "platform/unicode.h"

namespace vorx::fat {
namespace {

constexpr std::u16string_view kForbidden = u"\"*/:<>?\\|";
constexpr std::u16string_view kShortNamePunctuation = u"!#$%&'()-@^_`{}~";
constexpr size_t kShortExtensionSize = kShortNameSize - kShortStemSize;
// Includes the dot. Anything longer after a dot is treated as part of the stem and may be cut.
constexpr size_t kLongestKeptExtension = 32;

bool IsLowSurrogate(char16_t c) { return (c & 0xFC00) == 0xDC00; }

// Every name's every character is looked up here.
constexpr auto kForbiddenAscii = [] {
  std::array<bool, 0x80> table{};
  for (const char16_t c : kForbidden) table[c] = true;
  return table;
}();

bool IsForbidden(char16_t c) {
  constexpr char16_t kPadding = 0xFFFF;  // fills the rest of a long name's last entry
  return c < u' ' || c == kPadding || (c < kForbiddenAscii.size() && kForbiddenAscii[c]);
}

// Letters outside ASCII become '_' too, so short names made here read the same in every OEM code
// page.
char ToShortNameCharacter(char16_t c) {
  c = ToUpperAscii(c);
  const bool is_allowed = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          kShortNamePunctuation.find(c) != std::u16string_view::npos;
  return is_allowed ? static_cast<char>(c) : '_';
}

// Spaces and dots are dropped before the size is counted: "my file.v2" gives "MYFILEV2". This also
// removes the dot that an extension comes with.
std::string ToShortNamePart(std::u16string_view part, size_t size) {
  std::string result;
  for (char16_t c : part) {
    if (c != u' ' && c != u'.' && result.size() < size) result += ToShortNameCharacter(c);
  }
  return result;
}

std::string JoinShortName(std::string stem, std::string extension) {
  stem.resize(kShortStemSize, ' ');
  extension.resize(kShortExtensionSize, ' ');
  return stem + extension;
}

// Where the dot of the extension is; the name's end without one.
size_t ExtensionStart(std::u16string_view name) {
  const size_t dot = name.rfind(u'.');
  // A dot at the very start begins no extension: ".profile" is all stem, while "a.tar.gz" has
  // ".gz".
  return dot == 0 || dot == name.npos ? name.size() : dot;
}

// The name with `insert` before its extension, and its stem cut so that the whole fits.
std::u16string FitName(std::u16string_view name, std::u16string_view insert) {
  size_t dot = ExtensionStart(name);
  if (name.size() - dot > kLongestKeptExtension) dot = name.size();
  const std::u16string_view extension = name.substr(dot);
  // For 300 characters that end in ".txt" and the insert " (2)", the stem is cut to 255 - 4 - 4 =
  // 247. The limit on the extension keeps this subtraction above zero.
  size_t cut = std::min(dot, kLongestName - insert.size() - extension.size());
  // A cut before a low surrogate would leave half a character at the stem's end, so the other half
  // goes too.
  if (cut < dot && IsLowSurrogate(name[cut])) --cut;
  const std::u16string_view stem = name.substr(0, cut);
  return std::u16string(stem).append(insert).append(extension);
}

// ToUpper(name) == upper, without making the upper-case name.
bool IsUpperCaseOf(std::u16string_view upper, std::u16string_view name) {
  return upper.size() == name.size() &&
         std::ranges::equal(upper, name, {}, {}, [](char16_t c) { return ToUpper(c); });
}

}  // namespace

std::u16string MakeValidName(std::u16string_view name) {
  std::u16string result = name.empty() ? u"_" : FitName(name, {});
  std::ranges::replace_if(result, IsForbidden, u'_');
  // Must follow the cut, which can leave a dot or a space at the end.
  if (result.ends_with(u'.') || result.ends_with(u' ')) result.back() = u'_';
  return result;
}

// A name that needs no cut is one of at most kLongestName characters: FitName() keeps its stem
// whole then, whatever its extension.
bool IsValidName(std::u16string_view name) {
  return !name.empty() && name.size() <= kLongestName && std::ranges::none_of(name, IsForbidden) &&
         !name.ends_with(u'.') && !name.ends_with(u' ');
}

std::string MakeLabel(std::u16string_view name) {
  std::string label;
  for (char16_t c : name.substr(0, kShortNameSize)) {
    // Spaces are kept except at the start, where the first becomes '_': " my disk" gives "_MY
    // DISK".
    label += c == u' ' && !label.empty() ? ' ' : ToShortNameCharacter(c);
  }
  return TrimSpaces(label);
}

bool DirectoryNames::Claim(std::u16string_view name) { return taken_.insert(ToUpper(name)).second; }

std::u16string DirectoryNames::ClaimSimilar(std::u16string_view name) {
  std::u16string result(name);
  while (!Claim(result)) {
    // Counts per original name, from 1, and goes up before use. The second "a.txt" becomes "a
    // (2).txt", and the third goes straight on to "a (3).txt".
    uint32_t& number = long_numbers_.try_emplace(ToUpper(name), 1).first->second;
    result = FitName(name, FromUtf8(" (" + std::to_string(++number) + ")"));
  }
  return result;
}

// `name` must be claimed already. If its upper-case form is a short name, as with "readme.txt",
// that one is used without another claim, which would fail. "My File.txt" loses its space and gets
// "MYFILE~1.TXT".
void DirectoryNames::Assign(std::u16string_view name, DirectoryEntry& entry) {
  const size_t dot = ExtensionStart(name);
  const std::string stem = ToShortNamePart(name.substr(0, dot), kShortStemSize);
  const std::string extension = ToShortNamePart(name.substr(dot), kShortExtensionSize);
  // ShortNameText() reads these flags, so they are cleared before it is called.
  entry.case_flags = 0;
  entry.short_name = JoinShortName(stem, extension);
  std::u16string shown = entry.ShortNameText();
  if (stem.empty() || !IsUpperCaseOf(shown, name)) {
    AssignNumberedShortName(stem, extension, entry);
    shown = entry.ShortNameText();
  }
  // A long name is stored even if only the case differs, since the case flags are not used here.
  entry.long_name = shown == name ? u"" : name;
}

// "STEM~1.EXT": the more digits the number has, the less of the stem is left.
void DirectoryNames::AssignNumberedShortName(const std::string& stem, const std::string& extension,
                                             DirectoryEntry& entry) {
  // With one digit, 6 characters of the stem remain and the numbers run from 1 to 9; with two, 5
  // remain for 10 to 99. "LONGFILE" goes from "LONGFI~9" to "LONGF~10".
  for (uint32_t digits = 1, lowest = 1;; ++digits, lowest *= 10) {
    const std::string start = stem.substr(0, kShortStemSize - 1 - digits) + '~';
    // '?' cannot occur in a short name, so the pattern stands for all numbers of this width. Stems
    // that start alike share its counter.
    const std::string pattern = JoinShortName(start + std::string(digits, '?'), extension);
    // A reference into the map: number++ below is remembered, and a range that is used up is
    // skipped the next time.
    uint32_t& number = short_numbers_.try_emplace(pattern, lowest).first->second;
    while (number < lowest * 10) {
      entry.short_name = JoinShortName(start + std::to_string(number++), extension);
      if (Claim(entry.ShortNameText())) return;
    }
  }
}

}  // namespace vorx::fat
