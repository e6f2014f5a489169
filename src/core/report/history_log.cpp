/*
 * Keeps a text file of the latest reports, each closed by a fixed mark line by which the records
 * are counted. Adding one reads the old file, keeps the newest nine records, puts the new one
 * behind them and writes the whole to a temporary file, which then takes the place of the old one.
 */
#include "core/report/history_log.h"

#include <optional>
#include <string>
#include <vector>

#include "core/api/vorx_api.h"
#include "core/errors/error_texts.h"
#include "foundation/files/temp_files.h"
#include "foundation/files/whole_file.h"
#include "foundation/paths/path_syntax.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/unicode.h"
#include "support/text/text.h"

namespace vorx {
namespace {

using platform::kErrorFileNotFound;
using platform::kSuccess;

constexpr std::u16string_view kFileName = u"VorxHistory.log";
constexpr std::u16string_view kWorkFilePrefix = u"VDW";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRecordEnd = "====== *** VorxAPI, History File *** ======";
// `MakeRecord` writes this many line breaks after the mark and the readers skip as many, so both
// sides must use the same number.
constexpr int kRecordEndLines = 3;  // the mark's own and two empty ones
constexpr size_t kMaxRecords = 10;

// Gives the position after the `count`-th line feed from `position`, or the end of the text when
// there are fewer. In "a\nb\nc", skipping two lines from 0 gives 4, where "c" stands.
size_t SkipLines(std::string_view text, size_t position, int count) {
  for (; count > 0; --count) {
    position = text.find('\n', position);
    if (position++ == text.npos) return text.size();
  }
  return position;
}

// Ten reports take far less. A longer file has grown by other means, and only its end is read.
constexpr uint64_t kLongestHistory = 16 << 20;

// Empty for a missing file; nothing for one that cannot be read, which must not be replaced.
std::optional<std::string> ReadHistory(const std::u16string& path) {
  platform::File file;
  const platform::SystemError error = file.Open(path);
  if (error == kErrorFileNotFound) return "";
  uint64_t size = 0;
  if (error != kSuccess || file.GetSize(&size) != kSuccess) return std::nullopt;

  // A file of 20 MiB is read from 4 MiB on.
  const uint64_t start = size > kLongestHistory ? size - kLongestHistory : 0;
  std::string text(static_cast<size_t>(size - start), '\0');
  size_t read = 0;
  if (file.ReadAt(start, text.data(), text.size(), &read) != kSuccess) return std::nullopt;
  text.resize(read);
  if (start == 0) {
    // Taken off because `AppendHistoryLog` puts a new one in front; otherwise one would end up in
    // the middle of the content.
    if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    return text;
  }
  // The end begins within a record, which goes with what came before it.
  const size_t first_end = text.find(kRecordEnd);
  return first_end == text.npos ? "" : text.substr(SkipLines(text, first_end, kRecordEndLines));
}

std::string_view NewestRecords(std::string_view history, size_t count) {
  std::vector<size_t> ends;
  // The search goes on from the line after the mark.
  for (size_t at = history.find(kRecordEnd); at != history.npos;
       at = history.find(kRecordEnd, SkipLines(history, at, 1))) {
    ends.push_back(at);
  }
  if (ends.size() <= count) return history;
  // With 12 records and a count of 9, `ends[2]` closes the third record, and the text after it
  // holds the last nine.
  return history.substr(SkipLines(history, ends[ends.size() - count - 1], kRecordEndLines));
}

std::string MakeRecord(std::u16string_view report) {
  // Line breaks are first reduced to line feeds, so that the replacement below does not turn an
  // existing "\r\n" into "\r\r\n".
  std::u16string record = WithLineFeeds(report) + FromUtf8(kRecordEnd);
  record.append(kRecordEndLines, u'\n');
  ReplaceAll(record, u"\n", u"\r\n");
  return ToUtf8(record);
}

}  // namespace

bool AppendHistoryLog(std::u16string_view report) {
  const std::u16string folder = GetUserDataDirectory();
  const std::u16string path = JoinPath(folder, kFileName);
  const std::optional<std::string> history = ReadHistory(path);
  // Going on with an unreadable history would replace the old records with the new one alone.
  if (!history) return false;

  std::string content(kByteOrderMark);
  content.append(NewestRecords(*history, kMaxRecords - 1)).append(MakeRecord(report));

  // Created in the same folder as the log, so that the rename stays on one volume and need not
  // copy.
  ScopedTempFile work(CreateEmptyTempFile(folder, kWorkFilePrefix));
  if (work.path().empty() || !WriteWholeFile(work.path(), content) ||
      platform::RenameFile(work.path(), path) != kSuccess) {
    return false;
  }
  work.Keep();
  return true;
}

}  // namespace vorx
