// Small text files, read and written whole.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/pfile.h"

namespace vorx {

enum class TextEncoding {
  Ansi,
  Latin1,  // for bytes that the ANSI code page does not know
  Utf8,    // with a byte order mark
  Utf16,   // little-endian, with a byte order mark
};

struct TextFile {
  std::u16string text;
  TextEncoding encoding = TextEncoding::Ansi;
};

FileError ReadTextFile(std::u16string_view path, TextFile* file);

// Writes a new file beside the old one and then puts it in its place, so that a failure loses
// nothing. Text that the encoding cannot hold makes the file UTF-16.
FileError WriteTextFile(std::u16string_view path, const TextFile& file);

}  // namespace vorx
