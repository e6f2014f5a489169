#include "imagecopy/backup/fat_names.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/text_case.h"

namespace vorx::fat_names {
namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;
constexpr std::u16string_view kForbidden = u"\"*+,./:;<=>?[\\]| ";
constexpr char kUnmapped = '?';  // what the conversion gives for a character it lacks
constexpr char kReplacement = '_';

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

std::u16string Clean(std::u16string_view part, size_t length) {
  std::u16string clean = ToUpper(part.substr(0, length));
  std::ranges::replace_if(
      clean, [](char16_t c) { return kForbidden.find(c) != std::u16string_view::npos; }, u'_');
  return clean;
}

std::string Written(std::u16string_view name, CodePage code_page) {
  std::string narrow = ConvertToNarrowExactly(name, code_page);
  std::ranges::replace(narrow, kUnmapped, kReplacement);
  return narrow;
}

}  // namespace

std::u16string Restrict(std::u16string_view name) {
  const SplitName split = Split(name);
  return Join({Clean(split.base, kBaseLength), Clean(split.extension, kExtensionLength)});
}

std::u16string Number(std::u16string_view name, uint32_t n) {
  SplitName split = Split(name);
  const std::u16string suffix = u"~" + ConvertToWide(std::to_string(n));
  if (split.base.size() + suffix.size() > kBaseLength) {
    split.base.resize(kBaseLength - std::min(kBaseLength, suffix.size()));
  }
  split.base += suffix;
  return Join(split);
}

std::string UniqueNames::MakeUnique(std::u16string_view name) {
  std::u16string wide = Restrict(name);
  std::string written = Written(wide, code_page_);
  for (uint32_t n = kFirstNumber; taken_.contains(written) && n <= kLastNumber; ++n) {
    wide = Number(wide, n);
    written = Written(wide, code_page_);
  }
  taken_.insert(written);
  return written;
}

}  // namespace vorx::fat_names
