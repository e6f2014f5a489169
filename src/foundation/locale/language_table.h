#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vorx {

struct LanguageRow {
  uint16_t id = 0;  // Windows' language id
  std::u16string_view culture;
  std::u16string_view abbreviation;
  int32_t group = 0;
  std::u16string_view country;
  std::u16string_view iso_bibliographic;  // ISO 639-2/B
  std::u16string_view iso_terminology;    // ISO 639-2/T
  std::u16string_view primary_name;
  std::u16string_view sublanguage_name;
  std::u16string_view display_name;
  std::u16string_view fallback_culture;

  constexpr uint16_t primary_language() const { return id & 0x3FF; }
  constexpr uint16_t sublanguage() const { return id >> 10; }
};

// U.S. English comes first, and the first row of each language is its usual variant.
std::span<const LanguageRow> LanguageTable();

}  // namespace vorx
