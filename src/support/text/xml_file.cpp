#include "support/text/xml_file.h"

#include <tinyxml.h>

#include <algorithm>

#include "platform/file.h"

namespace vorx {
namespace {

// TinyXML builds and destroys its tree by recursion, one call per level of elements. Our files
// have a few; a deep one would overflow the stack.
constexpr size_t kDeepestNesting = 64;

// The position after `end`, found from `from`; the text's end when there is none.
size_t After(std::string_view text, size_t from, std::string_view end) {
  const size_t found = text.find(end, from);
  return found == text.npos ? text.size() : found + end.size();
}

// Counts start tags that are not closed at once, as the parser will meet them. Comments,
// declarations and character data nest nothing, and a '>' within quotes ends no tag.
size_t DeepestNesting(std::string_view xml) {
  size_t depth = 0;
  size_t deepest = 0;
  for (size_t at = xml.find('<'); at != xml.npos; at = xml.find('<', at)) {
    const std::string_view tag = xml.substr(at);
    if (tag.starts_with("<!--")) {
      at = After(xml, at, "-->");
    } else if (tag.starts_with("<![CDATA[")) {
      at = After(xml, at, "]]>");
    } else if (tag.starts_with("<!") || tag.starts_with("<?")) {
      at = After(xml, at, ">");
    } else if (tag.starts_with("</")) {
      depth -= depth > 0;
      at = After(xml, at, ">");
    } else {
      char quote = 0;
      size_t end = at + 1;
      for (; end < xml.size() && (quote || xml[end] != '>'); ++end) {
        if (quote ? xml[end] == quote : xml[end] == '"' || xml[end] == '\'') {
          quote = quote ? 0 : xml[end];
        }
      }
      if (xml[end - 1] != '/') deepest = std::max(deepest, ++depth);
      at = end;
    }
  }
  return deepest;
}

}  // namespace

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
  content.resize(read);
  if (DeepestNesting(content) > kDeepestNesting) return false;
  document.Parse(content.c_str(), nullptr, TIXML_ENCODING_UTF8);
  return !document.Error();
}

}  // namespace vorx
