#include "support/text/xml_file.h"

#include <tinyxml.h>

#include "platform/file.h"

namespace vorx {

bool LoadXmlFile(std::u16string_view path, TiXmlDocument& document) {
  using platform::kSuccess;
  constexpr uint64_t kLargestFile = 16 << 20;

  platform::File file;
  uint64_t size = 0;
  if (file.Open(path) != kSuccess || file.GetSize(&size) != kSuccess || size > kLargestFile) {
    return false;
  }
  std::string content(static_cast<size_t>(size), '\0');
  size_t read = 0;
  if (file.ReadAt(0, content.data(), content.size(), &read) != kSuccess) return false;
  document.Parse(content.c_str(), nullptr, TIXML_ENCODING_UTF8);
  return !document.Error();
}

}  // namespace vorx
