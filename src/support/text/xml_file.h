#pragma once

#include <string_view>

class TiXmlDocument;

namespace vorx {

// Parses a UTF-8 file; TinyXML's own loader cannot open every path. False when the file is missing,
// malformed, nested deeper than 64 elements or larger than 16 MiB.
bool LoadXmlFile(std::u16string_view path, TiXmlDocument& document);

}  // namespace vorx
