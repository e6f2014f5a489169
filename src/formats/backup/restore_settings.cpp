/*
 * Turns a backup's path, piece count and size into one text line and back, and puts such a line
 * into a file's text. The quoted key starts every line written here, and the replacement searches
 * for the same key, so a later call finds what an earlier one wrote. All of it works on text in
 * memory, and loading and storing the file is left to the caller.
 */
#include "formats/backup/restore_settings.h"

#include <charconv>

namespace vorx::backup {
namespace {

constexpr char kQuote = '"';
constexpr char kPathSeparator = '\\';
constexpr char kLineEnd = '\n';

// Takes a decimal number off the front of the text.
template <typename Number>
std::optional<Number> TakeNumber(std::string_view& text) {
  // On failure the text stays as it was. For the unsigned types used here from_chars accepts no
  // sign or space, and a number too large for the type gives nothing instead of wrapping.
  Number number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(end - text.data());
  return number;
}

bool TakeChar(std::string_view& text, char c) {
  if (!text.starts_with(c)) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::string RestoreSettingsKey(std::string_view path) {
  return kQuote + std::string(path) + kQuote;
}

std::string WriteRestoreSettingsLine(const RestoreSettingsLine& line) {
  return RestoreSettingsKey(line.path) + ',' + std::to_string(line.pieces) + '(' +
         std::to_string(line.kib) + ')' + kLineEnd;
}

std::optional<RestoreSettingsLine> ParseRestoreSettingsLine(std::string_view text) {
  if (text.ends_with(kLineEnd)) text.remove_suffix(1);
  // The backslash is tested but not taken, so it stays the first character of the path.
  if (!TakeChar(text, kQuote) || !text.starts_with(kPathSeparator)) return std::nullopt;
  const size_t quote = text.find(kQuote);
  if (quote == std::string_view::npos) return std::nullopt;
  RestoreSettingsLine line{.path = std::string(text.substr(0, quote))};
  text.remove_prefix(quote + 1);
  if (!TakeChar(text, ',')) return std::nullopt;
  const auto pieces = TakeNumber<uint32_t>(text);
  if (!pieces || !TakeChar(text, '(')) return std::nullopt;
  const auto kib = TakeNumber<uint64_t>(text);
  if (!kib || !TakeChar(text, ')') || !text.empty()) return std::nullopt;
  line.pieces = *pieces;
  line.kib = *kib;
  return line;
}

std::string ReplaceRestoreSettingsLine(std::string_view file, const RestoreSettingsLine& line) {
  const std::string key = RestoreSettingsKey(line.path);
  std::string kept;
  while (!file.empty()) {
    const size_t end = file.find(kLineEnd);
    const std::string_view old = file.substr(0, end);
    file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
    // The key's closing quote keeps \A\B from matching a line for \A\B2. A last line without a
    // line feed is handled too and gains one below.
    if (old.empty() || old.find(key) != std::string_view::npos) continue;
    kept.append(old).push_back(kLineEnd);
  }
  return kept + WriteRestoreSettingsLine(line);
}

}  // namespace vorx::backup
