/*
 * Makes the texts of a volume descriptor fit their fields in allowed characters and in bytes. Each
 * text passes through ConvertVolumeText() with the Field for its place, which replaces characters,
 * restores file separators and then cuts the encoded result to the width.
 */
#include "compilation/data/volume_text.h"

#include <algorithm>

#include "compilation/names/name_assigner.h"
#include "platform/code_page.h"

namespace vorx {
namespace {

struct Field {
  size_t width;  // bytes
  // Used only for the ISO 9660 and ASCII sets; `also_allowed` serves the other branch.
  bool strict;
  std::u16string_view also_allowed;  // with the DOS character set
  bool names_file = false;
};

// ECMA-119 8.4
constexpr Field kVolumeField{32, true, u""};
constexpr Field kSystemField{32, false, u"+,/;="};
constexpr Field kVolumeSetField{128, true, u""};
constexpr Field kFreeTextField{128, false, u"+,/;="};
constexpr Field kFileField{37, true, u"", /*names_file=*/true};

constexpr std::u16string_view kFileSeparators = u".;";

std::string ConvertVolumeText(std::string_view text, const Field& field, CharacterSet set) {
  // The untouched text is kept so that separators replaced below can be put back by position.
  const std::u16string given = ConvertToWide(text);
  std::u16string wide = given;
  if (set == CharacterSet::Iso9660 || set == CharacterSet::Ascii) {
    CNameAssignerBase assigner;
    assigner.SetUpCharacterRules(set, NameKind::IsoLevel1, field.strict);
    assigner.MakeValidName(wide, NameKind::IsoLevel1, field.width);
  } else {
    const auto is_refused = [&](char16_t c) {
      return !IsCharInRepertoire(c, set) && field.also_allowed.find(c) == std::u16string::npos;
    };
    std::ranges::replace_if(wide, is_refused, u'_');
  }
  // Without its separators the text would name a file that is not on the disc.
  for (size_t i = 0; field.names_file && i < wide.size(); ++i) {
    // If the dot in README.TXT was replaced, it returns at the same index.
    if (kFileSeparators.find(given[i]) != kFileSeparators.npos) wide[i] = given[i];
  }

  // A character may take several bytes, and the cut must not fall among them.
  const CodePage code_page = set == CharacterSet::Dos ? CodePage::Oem : CodePage::Ansi;
  // The width counts bytes, so cutting by characters is only a start. With a width of 37, 37
  // characters of which one takes two bytes make 38 bytes, and one more character goes. An empty
  // text fits, so the loop ends.
  for (wide.resize(std::min(wide.size(), field.width));; wide.pop_back()) {
    std::string narrow = ConvertToNarrow(wide, code_page);
    if (narrow.size() <= field.width) return narrow;
  }
}

}  // namespace

VolumeTexts<std::string> ConvertVolumeTexts(const VolumeTexts<std::string>& texts,
                                            CharacterSet set) {
  return {.volume = ConvertVolumeText(texts.volume, kVolumeField, set),
          .system = ConvertVolumeText(texts.system, kSystemField, set),
          .volume_set = ConvertVolumeText(texts.volume_set, kVolumeSetField, set),
          .publisher = ConvertVolumeText(texts.publisher, kFreeTextField, set),
          .data_preparer = ConvertVolumeText(texts.data_preparer, kFreeTextField, set),
          .application = ConvertVolumeText(texts.application, kFreeTextField, set),
          .copyright_file = ConvertVolumeText(texts.copyright_file, kFileField, set),
          .abstract_file = ConvertVolumeText(texts.abstract_file, kFileField, set),
          .bibliographic_file = ConvertVolumeText(texts.bibliographic_file, kFileField, set)};
}

}  // namespace vorx
