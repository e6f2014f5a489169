#include "foundation/message_texts.h"

#include "foundation/locale/locale_format.h"
#include "support/text/text.h"

namespace vorx {

std::u16string LineOf(std::u16string_view text, size_t line) {
  const std::vector<std::u16string> lines = SplitLines(text);
  return line < lines.size() ? lines[line] : std::u16string();
}

std::u16string GetErrorDescriptionAt(const CVorxErrorList& list, ErrorPosition position,
                                     bool detail) {
  const std::optional<CErrorClone> entry = list.GetAt(position);
  return entry ? GetErrorDescription(*entry, detail) : std::u16string();
}

std::u16string FormatFileSize(int64_t size) {
  std::u16string number = FormatStringW(u"%I64d", size);
  CLocaleFormat().FormatNumber(number, /*with_decimals=*/false);
  return number;
}

}  // namespace vorx
