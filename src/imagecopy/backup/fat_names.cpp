/*
 * Turns the names of one folder into 8.3 names that differ from each other in the code page they
 * are written in. A name is first restricted, then converted, and the converted form is looked up
 * among those taken; on a clash it is numbered and converted again.
 */
#include "imagecopy/backup/fat_names.h"

#include <algorithm>
#include <array>

#include "platform/code_page.h"
#include "platform/text_case.h"

namespace vorx::fat_names {
namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;
constexpr std::u16string_view kForbidden = u"\"*+,./:;<=>?[\\]| ";
constexpr char kUnmapped = '?';  // what the conversion gives for a character it lacks
constexpr char kReplacement = '_';
constexpr char16_t kReplacement16 = u'_';

struct SplitName {
  std::u16string base;
  std::u16string extension;
};

SplitName Split(std::u16string_view name) {
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return {std::u16string(name), {}};
  return {std::u16string(name.substr(0, dot)), std::u16string(name.substr(dot + 1))};
}

std::u16string Join(const SplitName& name) {
  return name.extension.empty() ? name.base : name.base + u'.' + name.extension;
}

constexpr size_t kAsciiEnd = 0x80;

// The characters of kForbidden, by their code.
constexpr std::array<bool, kAsciiEnd> kForbiddenAscii = [] {
  std::array<bool, kAsciiEnd> table{};
  for (const char16_t c : kForbidden) table[c] = true;
  return table;
}();

bool IsForbidden(char16_t c) { return c < kAsciiEnd && kForbiddenAscii[c]; }

// The part, cut to `length`, in upper case and with `_` for what a short name cannot hold.
void AppendClean(std::u16string& out, std::u16string_view part, size_t length) {
  // Cutting comes before replacing, and a '.' left in the base is itself forbidden:
  // "archive.tar.gz" gives "ARCHIVE_.GZ".
  for (const char16_t c : part.substr(0, length)) {
    const char16_t upper = ToUpper(c);
    out += IsForbidden(upper) ? kReplacement16 : upper;
  }
}

std::string Written(std::u16string_view name, CodePage code_page) {
  std::string narrow = ConvertToNarrowExactly(name, code_page);
  // Restrict has already replaced a real '?', so one found here comes from the conversion.
  std::ranges::replace(narrow, kUnmapped, kReplacement);
  return narrow;
}

}  // namespace

std::u16string Restrict(std::u16string_view name) {
  const size_t dot = name.rfind(u'.');
  std::u16string restricted;
  restricted.reserve(kBaseLength + 1 + kExtensionLength);
  AppendClean(restricted, name.substr(0, dot), kBaseLength);
  // A trailing '.' is dropped, since no extension follows it.
  if (dot != std::u16string_view::npos && dot + 1 < name.size()) {
    restricted += u'.';
    AppendClean(restricted, name.substr(dot + 1), kExtensionLength);
  }
  return restricted;
}

std::u16string Number(std::u16string_view name, uint32_t n) {
  SplitName split = Split(name);
  const std::u16string suffix = u"~" + ConvertToWide(std::to_string(n));
  // With n = 12, "LONGNAME.TXT" has a base of 8 and a suffix of 3, so the base is cut to 5:
  // "LONGN~12.TXT".
  if (split.base.size() + suffix.size() > kBaseLength) {
    split.base.resize(kBaseLength - std::min(kBaseLength, suffix.size()));
  }
  split.base += suffix;
  return Join(split);
}

std::string UniqueNames::MakeUnique(std::u16string_view name) {
  std::u16string wide = Restrict(name);
  std::string written = Written(wide, code_page_);
  // Numbers pile up while there is room: "A" becomes "A~1", then "A~1~2". A full base loses its
  // old number instead: "LONGNA~1" becomes "LONGNA~2".
  for (uint32_t n = kFirstNumber; taken_.contains(written) && n <= kLastNumber; ++n) {
    wide = Number(wide, n);
    written = Written(wide, code_page_);
  }
  taken_.insert(written);
  return written;
}

}  // namespace vorx::fat_names
