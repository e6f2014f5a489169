/*
 * Reads the text of a cue sheet into files and track blocks, and gives nothing at the first line
 * that it cannot accept. The text is cut into trimmed lines, and one shared position moves through
 * them. The top level takes the disc's own lines until the first TRACK or FILE; from there on the
 * lines belong to blocks, each of which stops at the line that opens the next. Indexes point to
 * files by their place in the list, so a FILE line has to be read before the indexes that lie in
 * it.
 */
#include "formats/cue/cue_sheet_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vorx::cue {
namespace {

// A line longer than this is read as several.
constexpr size_t kLinePiece = 1022;
constexpr uint32_t kMostMinutes = 99;
constexpr uint32_t kSecondsPerMinute = 60;

struct ModeWord {
  std::string_view word;
  TRACKMODE mode;
};
// Matched exactly as spelled here, so a mode in lower case fails the sheet. The CDI words share
// the modes of their MODE2 counterparts.
constexpr std::array<ModeWord, 8> kModeWords{{{"AUDIO", TRM_AUDIO_NOPRE},
                                              {"CDG", TRM_AUDIO_ULTRARAW96},
                                              {"MODE1/2048", TRM_DATA_MODE1},
                                              {"MODE1/2352", TRM_DATA_RAW_MODE1},
                                              {"MODE2/2336", TRM_DATA_MODE2_2336},
                                              {"MODE2/2352", TRM_DATA_RAW_MODE2},
                                              {"CDI/2336", TRM_DATA_MODE2_2336},
                                              {"CDI/2352", TRM_DATA_RAW_MODE2}}};

struct FlagWord {
  std::string_view word;
  uint8_t flag;
};
constexpr std::array<FlagWord, 4> kFlagWords{{{"DCP", track_flag::kCopyPermitted},
                                              {"4CH", track_flag::kFourChannels},
                                              {"PRE", track_flag::kPreEmphasis},
                                              {"SCMS", track_flag::kSerialCopy}}};

struct TypeWord {
  std::string_view word;
  FileType type;
};
constexpr std::array<TypeWord, 5> kTypeWords{{{"BINARY", FileType::Binary},
                                              {"MOTOROLA", FileType::Motorola},
                                              {"AIFF", FileType::Aiff},
                                              {"WAVE", FileType::Wave},
                                              {"MP3", FileType::Mp3}}};

// Wider than IsBlank on purpose of use: Trim takes line ends off with it, carriage returns
// included, while words are parted by spaces and tabs.
constexpr bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The result is a view into the same text, so it lives no longer than that text.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  std::ranges::transform(upper, upper.begin(), Upper);
  return upper;
}

// Without a blank the answer is npos, which FirstWord passes to substr to get the whole line.
size_t FindBlank(std::string_view text) {
  const auto at = std::ranges::find_if(text, IsBlank);
  return at == text.end() ? std::string_view::npos : static_cast<size_t>(at - text.begin());
}

std::string_view FirstWord(std::string_view line) {
  line = Trim(line);
  return Trim(line.substr(0, FindBlank(line)));
}

// Empty when the line has no blank or nothing after it.
std::string_view RestOfLine(std::string_view line) {
  line = Trim(line);
  const size_t blank = FindBlank(line);
  return blank == std::string_view::npos ? std::string_view() : Trim(line.substr(blank));
}

// Empty text and signs are refused, which lets DecimalUpTo subtract '0' without a test of its own.
bool IsDecimalDigits(std::string_view text) {
  text = Trim(text);
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Digits that stand for more than `limit` answer `limit` + 1.
uint32_t DecimalUpTo(std::string_view digits, uint32_t limit) {
  uint32_t value = 0;
  for (char c : Trim(digits)) {
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // With the limit 99, "100" runs through 1 and 10 to 100 and answers 100.
    if (value > limit) return limit + 1;
  }
  return value;
}

// With the limit 74, "74" gives 74 and "75" gives nothing. Leading zeros and outer spaces do not
// matter.
std::optional<int32_t> ParseNumber(std::string_view text, uint32_t limit) {
  if (!IsDecimalDigits(text)) return std::nullopt;
  const uint32_t value = DecimalUpTo(text, limit);
  if (value > limit) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Takes off one pair at most. A quote without its partner stays in the text, and a bare pair gives
// an empty string.
std::string StripQuotes(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return std::string(text);
}

// A line of 2000 characters gives pieces of 1022 and 978, and the second has to begin with a
// keyword like any other line. If the newline comes right after a full piece, it gives an empty
// line, which the readers skip. At least one character is taken in each round, so the loop ends.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t newline = text.substr(0, kLinePiece).find('\n');
    const size_t taken =
        newline == std::string_view::npos ? std::min(kLinePiece, text.size()) : newline + 1;
    lines.push_back(Trim(text.substr(0, taken)));
    text.remove_prefix(taken);
  }
  return lines;
}

// Reads one sheet once: line_ only moves forward, and Read moves the result out. The lines are
// views, so the text must outlive the reader.
class SheetReader {
 public:
  explicit SheetReader(std::string_view text) : lines_(SplitLines(text)) {}

  std::optional<CueSheetText> Read();

 private:
  // EndBlock means that the line belongs to the next block and has not been used.
  enum class Step { Next, EndBlock, Fail };

  bool ReadTopLine(std::string_view keyword, std::string_view rest);
  bool ReadBlock();
  Step ReadBlockLine(TrackBlock& track, std::string_view keyword, std::string_view rest,
                     int& tracks_seen, bool file_allowed);
  bool ReadFile(std::string_view rest);
  static bool ReadText(std::string_view rest, std::string& text);
  bool ReadTrack(TrackBlock& track, std::string_view rest) const;
  bool ReadIndex(TrackBlock& track, std::string_view rest) const;
  static bool ReadFlags(TrackBlock& track, std::string_view rest);
  static bool EndsFileInPause(const TrackBlock& track, int tracks_seen);
  // The file opened last, to which new indexes belong, or kNoFile before the first FILE line.
  size_t OpenFile() const { return sheet_.files.empty() ? kNoFile : sheet_.files.size() - 1; }

  std::vector<std::string_view> lines_;
  size_t line_ = 0;
  CueSheetText sheet_;
};

// A text with no lines, or with blank ones alone, gives an empty sheet and not a failure.
std::optional<CueSheetText> SheetReader::Read() {
  while (line_ < lines_.size()) {
    const std::string_view line = lines_[line_];
    const std::string keyword = UpperCase(FirstWord(line));
    if (keyword.empty()) {
      ++line_;
      continue;
    }
    if (keyword == "TRACK" || keyword == "FILE") {
      if (!ReadBlock()) return std::nullopt;
      // ReadBlock has moved line_ itself, to the next block's first line or the end. Another step
      // here would skip that line.
      continue;
    }
    if (!ReadTopLine(keyword, RestOfLine(line))) return std::nullopt;
    ++line_;
  }
  return std::move(sheet_);
}

// Reached just before the first TRACK or FILE, since a block ends at nothing but another such line
// or the end of the text. A TITLE further down therefore names a track, and an unknown keyword
// fails the sheet. A repeated line replaces the earlier text.
bool SheetReader::ReadTopLine(std::string_view keyword, std::string_view rest) {
  std::string text;
  if (keyword == "REM") return true;
  if (keyword == "CATALOG") return !rest.empty();
  if (keyword == "CDTEXTFILE") return ReadText(rest, sheet_.cd_text_file);
  if (keyword == "TITLE") return ReadText(rest, sheet_.title);
  if (keyword == "PERFORMER") return ReadText(rest, sheet_.performer);
  if (keyword == "SONGWRITER") return ReadText(rest, sheet_.songwriter);
  return false;
}

// From a TRACK or FILE line up to the line that begins the next block, which is left for the
// top level.
bool SheetReader::ReadBlock() {
  // file_allowed holds for the block's first line that is not blank. A FILE there opens the block;
  // a later one normally ends it.
  TrackBlock track;
  int tracks_seen = 0;
  bool file_allowed = true;
  for (; line_ < lines_.size(); ++line_) {
    const std::string_view line = lines_[line_];
    const std::string keyword = UpperCase(FirstWord(line));
    if (keyword.empty()) continue;
    const Step step = ReadBlockLine(track, keyword, RestOfLine(line), tracks_seen, file_allowed);
    if (step == Step::Fail) return false;
    // The break skips the loop's ++line_, so the line that ended the block is read again as the
    // start of the next.
    if (step == Step::EndBlock) break;
    file_allowed = false;
  }
  // A block without a TRACK line would give a track of no mode.
  if (tracks_seen == 0) return false;
  // FindIndex takes the first match, so after this it finds the earliest of several indexes with
  // the same number.
  std::ranges::sort(track.indexes, {},
                    [](const Index& index) { return std::pair(index.number, index.frames); });
  // Added once the block is complete, because a PREGAP line assigns the field and would wipe out
  // the pause.
  if (track.number == 1) track.pregap += kFirstTrackPause;
  sheet_.tracks.push_back(std::move(track));
  return true;
}

SheetReader::Step SheetReader::ReadBlockLine(TrackBlock& track, std::string_view keyword,
                                             std::string_view rest, int& tracks_seen,
                                             bool file_allowed) {
  const auto step = [](bool read) { return read ? Step::Next : Step::Fail; };
  if (keyword == "TRACK") {
    // A second TRACK raises the count to 2 before it ends the block, which is harmless, as
    // ReadBlock only asks whether it is 0.
    if (++tracks_seen > 1) return Step::EndBlock;
    return step(ReadTrack(track, rest));
  }
  if (keyword == "FILE") {
    // Two FILE lines in a row end here with no track seen, and ReadBlock then fails the sheet.
    if (!file_allowed && !EndsFileInPause(track, tracks_seen)) return Step::EndBlock;
    if (!ReadFile(rest)) return Step::Fail;
    // A file that comes in the middle of the block is not noted here; it shows in the indexes that
    // follow it.
    if (file_allowed) track.opens_file = OpenFile();
    return Step::Next;
  }
  if (keyword == "INDEX") return step(ReadIndex(track, rest));
  if (keyword == "FLAGS") return step(ReadFlags(track, rest));
  if (keyword == "ISRC") {
    // Kept as written, with no test of its form.
    track.isrc = std::string(rest);
    return step(!rest.empty());
  }
  if (keyword == "PREGAP" || keyword == "POSTGAP") {
    const std::optional<uint32_t> frames = ParseCueTime(rest);
    if (!frames) return Step::Fail;
    (keyword == "PREGAP" ? track.pregap : track.postgap) = *frames;
    return Step::Next;
  }
  if (keyword == "TITLE") return step(ReadText(rest, track.title));
  if (keyword == "PERFORMER") return step(ReadText(rest, track.performer));
  if (keyword == "SONGWRITER") return step(ReadText(rest, track.songwriter));
  if (keyword == "REM") return Step::Next;
  return Step::Fail;
}

// The layout of discs whose pauses end the previous file: TRACK, INDEX 00, then FILE and INDEX 01.
bool SheetReader::EndsFileInPause(const TrackBlock& track, int tracks_seen) {
  // Index 0 without index 1 means that the track's pause has been read but not its start, so the
  // start may lie in the new file.
  return tracks_seen == 1 && track.FindIndex(0) && !track.FindIndex(1);
}

// Quotes let a path hold blanks: "My Disc.bin" BINARY gives the path My Disc.bin. Without them the
// path ends at the first blank, the type becomes DISC.BIN BINARY, and the line fails. The type may
// be in either case. The file joins the list only after both parts are accepted, so OpenFile does
// not see a rejected one.
bool SheetReader::ReadFile(std::string_view rest) {
  DataFile file;
  std::string_view after;
  if (!rest.empty() && rest.front() == '"') {
    const size_t closing = rest.find('"', 1);
    if (closing == std::string_view::npos) return false;
    file.path = std::string(rest.substr(1, closing - 1));
    after = rest.substr(closing + 1);
  } else {
    const size_t blank = FindBlank(rest);
    if (blank == std::string_view::npos) return false;
    file.path = std::string(rest.substr(0, blank));
    after = rest.substr(blank);
  }
  const std::string type = UpperCase(Trim(after));
  const auto word = std::ranges::find(kTypeWords, type, &TypeWord::word);
  if (word == kTypeWords.end() || file.path.empty()) return false;
  file.type = word->type;
  sheet_.files.push_back(std::move(file));
  return true;
}

// A missing text fails, but an empty pair of quotes is accepted and clears the field.
bool SheetReader::ReadText(std::string_view rest, std::string& text) {
  if (rest.empty()) return false;
  text = StripQuotes(rest);
  return true;
}

// The track is changed only when both the number and the mode are accepted. The mode is the whole
// rest of the line, so further words after it fail.
bool SheetReader::ReadTrack(TrackBlock& track, std::string_view rest) const {
  const std::string_view number = FirstWord(rest);
  if (!IsDecimalDigits(number)) return false;
  const std::optional<int32_t> value = ParseNumber(number, INT32_MAX);
  const auto word = std::ranges::find(kModeWords, RestOfLine(rest), &ModeWord::word);
  if (!value || word == kModeWords.end()) return false;
  track.number = *value;
  track.mode = word->mode;
  return true;
}

// "01 00:02:00" gives index 1 at frame 150. The index is tied to the file open at this moment, and
// the order of the numbers is left to the sort in ReadBlock.
bool SheetReader::ReadIndex(TrackBlock& track, std::string_view rest) const {
  const std::optional<int32_t> number = ParseNumber(FirstWord(rest), kLastIndexNumber);
  const std::optional<uint32_t> frames = ParseCueTime(RestOfLine(rest));
  if (!number || !frames) return false;
  track.indexes.push_back({.number = *number, .frames = *frames, .file = OpenFile()});
  return true;
}

// A line without words is accepted and gives no flags. The flags replace those of an earlier FLAGS
// line, and one unknown word leaves the track's flags as they were.
bool SheetReader::ReadFlags(TrackBlock& track, std::string_view rest) {
  uint8_t flags = 0;
  while (!(rest = Trim(rest)).empty()) {
    const std::string_view word = rest.substr(0, FindBlank(rest));
    const auto flag = std::ranges::find(kFlagWords, word, &FlagWord::word);
    if (flag == kFlagWords.end()) return false;
    flags |= flag->flag;
    // The trimmed rest starts with a character that is no blank, so the word is never empty and
    // each round gets shorter.
    rest.remove_prefix(word.size());
  }
  track.flags = flags;
  return true;
}

}  // namespace

// The pointer leads into `indexes`, so adding to the vector or sorting it makes the pointer stale.
// Null means that there is no such index.
const Index* TrackBlock::FindIndex(int32_t number) const {
  const auto found = std::ranges::find(indexes, number, &Index::number);
  return found == indexes.end() ? nullptr : &*found;
}

std::optional<CueSheetText> ParseCueSheetText(std::string_view text) {
  return SheetReader(text).Read();
}

// "01:02:03" gives (1 * 60 + 2) * 75 + 3 = 4653. Both colons are needed, and a third one fails
// because it ends up among the digits of the frames. The largest time is 99:59:74, or 449,999
// frames, so the sum fits easily.
std::optional<uint32_t> ParseCueTime(std::string_view text) {
  const size_t first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::optional<int32_t> minutes = ParseNumber(text.substr(0, first), kMostMinutes);
  const std::optional<int32_t> seconds =
      ParseNumber(text.substr(first + 1, second - first - 1), kSecondsPerMinute - 1);
  const std::optional<int32_t> frames = ParseNumber(text.substr(second + 1), kFramesPerSecond - 1);
  if (!minutes || !seconds || !frames) return std::nullopt;
  return (static_cast<uint32_t>(*minutes) * kSecondsPerMinute + static_cast<uint32_t>(*seconds)) *
             kFramesPerSecond +
         static_cast<uint32_t>(*frames);
}

// Accepts the roots of both path styles on any platform. A drive letter counts even without a
// slash, as in C:disc.bin, and the character before the colon is not examined.
bool IsRootedCuePath(std::string_view path) {
  return (!path.empty() && (path.front() == '\\' || path.front() == '/')) ||
         (path.size() >= 2 && path[1] == ':');
}

}  // namespace vorx::cue
