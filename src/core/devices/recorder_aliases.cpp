#include "core/devices/recorder_aliases.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/format.h"
#include "platform/text_case.h"
#include "support/text/text.h"

namespace vorx {
namespace {

using Halves = std::pair<std::u16string_view, std::u16string_view>;

std::optional<Halves> SplitOnce(std::u16string_view text, char16_t separator) {
  const size_t at = text.find(separator);
  if (at == text.npos) return std::nullopt;
  return Halves(Trim(text.substr(0, at)), Trim(text.substr(at + 1)));
}

// Vendor and product, from one side of the line.
std::optional<Halves> NamesOf(std::u16string_view line, std::u16string_view Halves::*side) {
  const std::optional<Halves> sides = SplitOnce(line, u';');
  if (!sides || sides->first.empty()) return std::nullopt;
  return SplitOnce(*sides.*side, u',');
}

void SetInquiryText(InquiryData& inquiry, InquiryField field, std::u16string_view text) {
  std::string bytes = ConvertToNarrow(text);
  bytes.resize(field.size, ' ');
  std::ranges::copy(bytes, inquiry.begin() + field.offset);
}

std::optional<std::u16string> FindAliasLine(const InquiryData& inquiry) {
  for (int index = 0;; ++index) {
    std::u16string line = GetSettingString(u"RecAlias", FormatStringW(u"Alias%05d", index));
    if (line.empty()) return std::nullopt;
    if (AliasLineMatches(inquiry, line)) return line;
  }
}

}  // namespace

bool AliasLineMatches(const InquiryData& inquiry, std::u16string_view line) {
  const std::optional<Halves> names = NamesOf(line, &Halves::first);
  return names && EqualsNoCase(names->first, Trim(GetInquiryText(inquiry, kInquiryVendor))) &&
         EqualsNoCase(names->second, Trim(GetInquiryText(inquiry, kInquiryProduct)));
}

bool ApplyAliasLine(std::u16string_view line, InquiryData& inquiry) {
  const std::optional<Halves> names = NamesOf(line, &Halves::second);
  if (!names) return false;
  SetInquiryText(inquiry, kInquiryVendor, names->first);
  SetInquiryText(inquiry, kInquiryProduct, names->second);
  return true;
}

bool CRecorderAliasDataBase::HasAlias(const InquiryData& inquiry) {
  return FindAliasLine(inquiry).has_value();
}

std::optional<InquiryData> CRecorderAliasDataBase::GetAliasInquiry(const InquiryData& inquiry) {
  const std::optional<std::u16string> line = FindAliasLine(inquiry);
  InquiryData substitute = inquiry;
  if (!line || !ApplyAliasLine(*line, substitute)) return std::nullopt;
  return substitute;
}

}  // namespace vorx
