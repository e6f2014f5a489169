/*
 * Maps a language given in one of three forms to the name of a message file and puts that file in
 * force. `SelectMessageFileName` only works out the name and does not look whether the file
 * exists; `SelectLanguage` adds the library's folder.
 */
#include "core/text/message_file.h"

#include "foundation/locale/app_language.h"
#include "foundation/paths/path_syntax.h"
#include "platform/module.h"
#include "platform/text_case.h"
#include "support/media_info.h"

namespace vorx {
namespace {

// The three forms are told apart by their length.
constexpr std::u16string_view kCultureForm = u"ll-CC";
// The lengths are 5, 14 and 11. They serve as `case` labels, so a new form needs a length of its
// own.
constexpr std::u16string_view kFileForm = u"Vorx_ll-CC.xml";
constexpr std::u16string_view kOldFileForm = u"VORXlll.TXT";

std::u16string FileOfCulture(std::u16string_view culture) {
  return FormatStringW(u"Vorx_%s.xml", culture);
}

}  // namespace

std::u16string SelectMessageFileName(std::u16string_view language) {
  const std::u16string english(kEnglishMessageFile);
  // Must come before the switch, as a name of 14 characters is passed on unchanged and a separator
  // in it could point to another folder.
  if (language.find_first_of(u"\\/:") != language.npos) return english;
  switch (language.size()) {
    case kCultureForm.size(): return FileOfCulture(language);
    case kFileForm.size(): return std::u16string(language);
    case kOldFileForm.size(): {
      // The letters' offset is 4, so "VORXDEU.TXT" gives "DEU". Lower case is accepted too, and an
      // unknown code ends at the English file.
      const std::u16string code = ToUpperAscii(language.substr(kOldFileForm.find(u"lll"), 3));
      const CAppLanguage found = FindLanguageByCode(code, /*use_fallback=*/false);
      return found.IsValid() ? FileOfCulture(found.GetCultureName()) : english;
    }
    default: return english;
  }
}

void SelectLanguage(std::u16string_view language) {
  // The two are joined as they are, so the folder has to end in a separator.
  SetMsgFileName(platform::GetLibraryFolder() + SelectMessageFileName(language));
}

std::u16string GetMsgFileBaseName() { return std::u16string(LeafOf(GetMsgFileName())); }

std::u16string GetMediumTypeName(DISC_MEDIA_TYPE types) {
  if (types == DISC_MEDIA_TYPE::NONE) return LoadApiString(api_text::kNoMedium);
  return GetMediaTypeNames(types);
}

}  // namespace vorx
