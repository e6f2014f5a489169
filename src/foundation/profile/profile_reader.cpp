#include "foundation/profile/profile_reader.h"

#include <algorithm>

#include "foundation/paths/file_system.h"
#include "platform/format.h"
#include "platform/text_case.h"
#include "support/text/text.h"

namespace vorx {
namespace {

constexpr std::u16string_view kLineBreaks = u"\r\n";

std::u16string HeaderOf(std::u16string_view section) {
  return u"[" + std::u16string(Trim(section)) + u"]";
}

bool HoldsKey(std::u16string_view line, std::u16string_view key) {
  const size_t equals = line.find(u'=');
  return equals != line.npos && !line.starts_with(u';') &&
         EqualsNoCase(line.substr(0, equals), key);
}

}  // namespace

CWindowsProfileReader::~CWindowsProfileReader() { Save(); }

bool CWindowsProfileReader::Open(std::u16string_view path) {
  if (!Save()) return false;
  path_.clear();
  sections_.clear();
  TextFile file;
  const FileError error = ReadTextFile(path, &file);
  // A file that is there but cannot be read must not be replaced.
  if (error && error != platform::kErrorFileNotFound) return false;
  path_ = GetFullPath(path);
  encoding_ = file.encoding;
  Parse(file.text);
  return !error;
}

void CWindowsProfileReader::Parse(std::u16string_view text) {
  Lines* section = nullptr;
  for (const std::u16string& raw_line : SplitLines(text)) {
    const std::u16string line(Trim(raw_line));
    if (line.starts_with(u'[')) {
      const auto [entry, is_new] = sections_.try_emplace(line);
      section = is_new ? &entry->second : nullptr;
    } else if (section && !line.empty()) {
      section->push_back(line);
    }
  }
}

bool CWindowsProfileReader::Save() {
  if (!modified_) return true;
  TextFile file{.encoding = encoding_};
  for (const auto& [header, lines] : sections_) {
    if (!file.text.empty()) file.text += platform::kLineEnd;
    file.text.append(header).append(platform::kLineEnd);
    for (const std::u16string& line : lines) file.text.append(line).append(platform::kLineEnd);
  }
  modified_ = WriteTextFile(path_, file) != kFileOk;
  return !modified_;
}

const CWindowsProfileReader::Lines* CWindowsProfileReader::FindSection(
    std::u16string_view section) const {
  const auto found = sections_.find(HeaderOf(section));
  return found == sections_.end() ? nullptr : &found->second;
}

bool CWindowsProfileReader::WriteString(std::u16string_view section, std::u16string_view key,
                                        std::u16string_view value) {
  const std::u16string header = HeaderOf(section);
  const std::u16string line = std::u16string(key) + u"=" + std::u16string(value);
  const bool is_one_entry = (header + line).find_first_of(kLineBreaks) == line.npos &&
                            !TrimLeft(line).starts_with(u'[') && HoldsKey(line, key);
  if (path_.empty() || !is_one_entry) return false;

  Lines& lines = sections_[header];
  const auto old = std::ranges::find_if(lines, [&](const auto& l) { return HoldsKey(l, key); });
  (old == lines.end() ? lines.emplace_back() : *old) = line;
  modified_ = true;
  return true;
}

std::optional<std::u16string> CWindowsProfileReader::GetString(
    std::u16string_view section, std::u16string_view key, std::u16string_view default_value) const {
  const Lines* lines = FindSection(section);
  if (!lines) return std::nullopt;
  for (const std::u16string& line : *lines) {
    if (HoldsKey(line, key)) return line.substr(line.find(u'=') + 1);
  }
  return std::u16string(default_value);
}

int32_t CWindowsProfileReader::GetInt(std::u16string_view section, std::u16string_view key,
                                      int32_t default_value) const {
  return ParseInt(GetString(section, key, FormatStringW(u"%d", default_value)).value_or(u""));
}

size_t CWindowsProfileReader::GetSection(std::u16string_view section,
                                         std::span<char16_t> buffer) const {
  const Lines* lines = FindSection(section);
  if (!lines) return 0;
  size_t written = 0;
  for (const std::u16string& line : *lines) {
    if (written == buffer.size()) break;
    written += CopyText(buffer.subspan(written), line) + 1;
  }
  return written;
}

}  // namespace vorx
