#include "foundation/profile/text_file.h"

#include "foundation/files/temp_files.h"
#include "foundation/paths/file_system.h"
#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/unicode.h"

namespace vorx {
namespace {

constexpr uint64_t kMaxSize = 64 << 20;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

std::u16string FromUtf16Bytes(std::string_view bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
  }
  return text;
}

TextFile Decode(std::string_view bytes) {
  if (bytes.starts_with(kUtf16Mark)) {
    return {FromUtf16Bytes(bytes.substr(kUtf16Mark.size())), TextEncoding::Utf16};
  }
  if (bytes.starts_with(kUtf8Mark)) {
    return {FromUtf8(bytes.substr(kUtf8Mark.size())), TextEncoding::Utf8};
  }
  std::u16string text = ConvertToWide(bytes);
  // On Linux, bytes that are not UTF-8 survive the round trip too, as unpaired surrogates.
  const bool is_text = FromUtf8(ToUtf8(text)) == text;
  if (is_text && ConvertToNarrow(text) == bytes) return {std::move(text), TextEncoding::Ansi};
  return {ConvertToWide(bytes, CodePage::Latin1), TextEncoding::Latin1};
}

std::string Encode(const TextFile& file) {
  if (file.encoding == TextEncoding::Utf8) return std::string(kUtf8Mark) + ToUtf8(file.text);
  if (file.encoding != TextEncoding::Utf16) {
    const CodePage page = file.encoding == TextEncoding::Ansi ? CodePage::Ansi : CodePage::Latin1;
    std::string bytes = ConvertToNarrow(file.text, page);
    if (ConvertToWide(bytes, page) == file.text) return bytes;
  }
  std::string bytes(kUtf16Mark);
  for (const char16_t unit : file.text)
    bytes += {static_cast<char>(unit), static_cast<char>(unit >> 8)};
  return bytes;
}

FileError WriteDurably(std::u16string_view path, std::string_view bytes) {
  platform::File file;
  size_t written = 0;
  FileError error = file.Open(path, {.access = platform::FileAccess::Write});
  if (!error) error = file.WriteAt(0, bytes.data(), bytes.size(), &written);
  if (!error) error = file.Sync();
  return error ? error : file.Close();
}

}  // namespace

FileError ReadTextFile(std::u16string_view path, TextFile* text_file) {
  platform::File file;
  uint64_t size = 0;
  if (const FileError error = file.Open(path)) return error;
  if (const FileError error = file.GetSize(&size)) return error;
  if (size > kMaxSize) return platform::kErrorFileTooLarge;

  std::string bytes(static_cast<size_t>(size), '\0');
  size_t read = 0;
  if (const FileError error = file.ReadAt(0, bytes.data(), bytes.size(), &read)) return error;
  if (read < bytes.size()) return platform::kErrorEndOfFile;
  *text_file = Decode(bytes);
  return kFileOk;
}

FileError WriteTextFile(std::u16string_view path, const TextFile& file) {
  const std::u16string_view folder = path.substr(0, path.size() - LeafOf(path).size());
  const std::u16string draft = CreateEmptyTempFile(folder, u"new");
  if (draft.empty()) return platform::kErrorAccessDenied;
  FileError error = WriteDurably(draft, Encode(file));
  if (!error) error = platform::SupersedeFile(path, draft);
  if (error) DeleteFileByName(draft);
  return error;
}

}  // namespace vorx
