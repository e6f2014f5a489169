// Choosing the language of the library's texts, and filling them in.
#pragma once

#include <string>
#include <string_view>

#include "platform/format.h"
#include "support/media_type.h"
#include "support/text/messages.h"

namespace vorx {

// The message file for a culture name ("de-DE"), a file name ("Vorx_de-DE.xml") or an old file name
// ("VORXDEU.TXT"). Anything else, and whatever could lead out of the folder, gives the English one.
std::u16string SelectMessageFileName(std::u16string_view language);

// Puts that file of the library's folder in force.
void SelectLanguage(std::u16string_view language);

// The name of the file in force, without its folder.
std::u16string GetMsgFileBaseName();

// Numbers of the interface's texts.
namespace api_text {
inline constexpr int32_t kNoMedium = 3;
inline constexpr int32_t kUnknown = 4;
inline constexpr int32_t kKilobytesPerSecond = 6;
inline constexpr int32_t kMegabytes = 7;
}  // namespace api_text

// The text with its placeholders filled. One that has no argument stays empty.
template <typename... Arguments>
std::u16string FormatApiString(int32_t number, const Arguments&... arguments) {
  return FormatStringW(LoadApiString(number), arguments...);
}

// The names of the mask's members; for none, a text that says so.
std::u16string GetMediumTypeName(DISC_MEDIA_TYPE types);

}  // namespace vorx
