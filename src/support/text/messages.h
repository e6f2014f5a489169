// The texts meant for people. They come from a message file, one for each language, by section and
// key; data/Vorx_en-US.xml describes the format. Any thread may call these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorx {

constexpr std::u16string_view kEnglishMessageFile = u"Vorx_en-US.xml";
constexpr std::u16string_view kApiStringsSection = u"VORXAPISTRINGS";
constexpr std::u16string_view kWaitTextsSection = u"VORXAPIWAITCDTEXTS";

// The full path of the file in force; at first the English file of the library's folder. The file
// is read when a text is first asked for.
void SetMsgFileName(std::u16string_view path);
std::u16string GetMsgFileName();

// A text as it is stored, escapes included; empty when it is missing. The English file that lies
// beside the file in force answers when `translated` is false, and for texts that the other lacks.
std::u16string GetMessageText(std::u16string_view section, std::u16string_view key,
                              bool translated = true);

// The text with that number, each "\n" in it turned into a line feed and other escapes dropped.
std::u16string LoadLocalizedText(int32_t number, std::u16string_view section,
                                 bool translated = true);

inline std::u16string LoadApiString(int32_t number) {
  return LoadLocalizedText(number, kApiStringsSection);
}

}  // namespace vorx
