#include "support/text/xml_file.h"

#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/unicode.h"

namespace vorx {

bool LoadXmlFile(std::u16string_view path, TiXmlDocument& document) {
  const std::string utf8 = ToUtf8(path);
  const std::ifstream file(std::filesystem::path(std::u8string(utf8.begin(), utf8.end())),
                           std::ios::binary);
  std::ostringstream content;
  if (!file || !(content << file.rdbuf())) return false;
  document.Parse(content.str().c_str(), nullptr, TIXML_ENCODING_UTF8);
  return !document.Error();
}

}  // namespace vorx
