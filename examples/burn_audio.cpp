// Writes WAV, AIFF and MP3 files to an audio CD, with CD-TEXT, and a folder before them for a
// mixed-mode CD.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <utility>

#include "example_support.h"
#include "folder_listing.h"

namespace {

namespace fs = std::filesystem;
using namespace example;

constexpr char kUsage[] =
    "usage: burn_audio [OPTION]... TRACK... TARGET\n"
    "TRACK is a WAV, AIFF or MP3 file; TARGET is a drive (E:) or an image file (NAME.vrn). The\n"
    "CD-TEXT title of a track is its tag's title, else its file name without the extension.\n"
    "  --title TEXT          the disc's CD-TEXT title\n"
    "  --performer TEXT      the disc's CD-TEXT performer\n"
    "  --pause SECONDS       of silence before each track after the first; by default 2\n"
    "  --crossfade SECONDS   fade each track after the first in over the end of the one before,\n"
    "                        without a pause\n"
    "  --data FOLDER         a mixed-mode CD: the folder's files first, then the tracks\n"
    "  --track-at-once       write each track on its own, without CD-TEXT; by default the disc\n"
    "                        is written at once\n"
    "  --simulate            simulate the burn only: the disc stays blank\n"
    "  --help                show this and end\n";

constexpr uint32_t kFramesPerSecond = 75;  // CD frames, of 2352 bytes
// Two seconds, 150 frames. Burn gives it to the first track whatever --pause says, as that option
// speaks only of the tracks after the first.
constexpr uint32_t kFirstPause = 2 * kFramesPerSecond;
constexpr uint32_t kIsoFlags =
    VORX_ISO_ISO9660 | VORX_ISO_JOLIET | VORX_ISO_ROCK_RIDGE | VORX_ISO_SINGLE_SESSION;

struct Options {
  std::vector<std::string> tracks;
  std::string target;
  std::string title;
  std::string performer;
  std::string data;
  // Seconds, as is crossfade. ParseOptions has already rounded both to whole CD frames, so that
  // Burn gets the same frame count when it multiplies by 75 again.
  double pause = 2;
  double crossfade = 0;
  bool track_at_once = false;
  bool simulate = false;
  bool help = false;
};

// Seconds of at most an hour, as CD frames.
uint32_t ToFrames(const std::string& option, const std::string& value) {
  // An hour is 270000 frames, so the conversion to uint32_t below cannot overflow.
  constexpr double kMostSeconds = 3600;
  char* end = nullptr;
  const double seconds = std::strtod(value.c_str(), &end);
  // An empty value needs its own test: strtod then stops at the terminator, just as it does after
  // a good number. The range is written as a negated "inside" test because strtod also reads
  // "nan", for which each comparison is false; so NaN is refused too.
  if (value.empty() || *end != '\0' || !(seconds >= 0 && seconds <= kMostSeconds))
    throw UsageError(option + " takes seconds, from 0 to 3600");
  // Rounds to the nearest frame: 2.5 seconds are 187.5 frames and become 188.
  return static_cast<uint32_t>(seconds * kFramesPerSecond + 0.5);
}

// An image holds the whole layout of the CD in the engine's own format.
bool IsEngineImageName(const std::string& name) {
  const std::string extension = ToPath(name).extension().string();
  // The size is tested first: it keeps begin() + 1 valid for a name without an extension, and
  // std::equal from reading past the three letters of "vrn".
  return extension.size() == 4 && extension[0] == '.' &&
         std::equal(extension.begin() + 1, extension.end(), "vrn", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// Throws UsageError for a command line that is not as kUsage says.
Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  std::vector<std::string> operands;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the argument after the option and moves the loop past it. The value is not examined,
    // so "--title --help" sets the title to "--help". The error still names the option, as
    // `argument` stays bound to the element before the step.
    const auto value = [&]() -> const std::string& {
      if (i + 1 == arguments.size()) throw UsageError(argument + " needs a value");
      return arguments[++i];
    };
    if (argument == "--help") {
      options.help = true;
    } else if (argument == "--track-at-once") {
      options.track_at_once = true;
    } else if (argument == "--simulate") {
      options.simulate = true;
    } else if (argument == "--title") {
      options.title = value();
    } else if (argument == "--performer") {
      options.performer = value();
    } else if (argument == "--data") {
      options.data = value();
    } else if (argument == "--pause") {
      // ToFrames checks and rounds; dividing by 75 as a double gives seconds again. So "2.5" is
      // kept as 188 / 75, about 2.507.
      options.pause = ToFrames(argument, value()) / double{kFramesPerSecond};
    } else if (argument == "--crossfade") {
      options.crossfade = ToFrames(argument, value()) / double{kFramesPerSecond};
    } else if (argument.starts_with("--")) {
      throw UsageError("unknown option " + argument);
    } else {
      operands.push_back(argument);
    }
  }
  // Returns before the operands are counted, so that --help works alone. The target and the tracks
  // are then empty, and main must not go on to Burn.
  if (options.help) return options;
  if (operands.size() < 2) throw UsageError("it takes at least one track and a target");
  // The last operand is the target; those before it are the tracks, in the order in which they
  // will stand on the disc.
  options.target = operands.back();
  operands.pop_back();
  options.tracks = std::move(operands);
  if (!IsDriveName(options.target) && !IsEngineImageName(options.target)) {
    throw UsageError("the target must be a drive, such as E:, or an image file NAME.vrn");
  }
  return options;
}

// ---- Titles from the files' tags ----

std::string ReadFile(const fs::path& path, size_t most) {
  // Gives at most `most` bytes from the start. A shorter file ends in a failed read, but gcount()
  // still tells how many bytes came. A file that cannot be opened yields an empty string, which
  // the callers take as "no title".
  std::ifstream file(path, std::ios::binary);
  std::string bytes(most, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(most));
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

// The caller must make sure that `count` bytes lie at `at`, as the index is not checked. The bytes
// 00 00 01 02 give 258. The cast keeps a byte above 0x7F from being sign-extended over the others.
uint32_t BigEndian(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Goes from the last byte to the first, so 02 01 00 00 gives 258. Four bytes must lie at `at`.
uint32_t LittleEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Appends one code point in one to four bytes: the lead byte tells the length and holds the top
// bits, and each further byte holds six bits. U+00E9 becomes C3 A9; U+1F600 becomes F0 9F 98 80.
void AppendUtf8(std::string& text, uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | code >> 6);
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | code >> 12);
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | code >> 18);
    text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Whether the bytes are UTF-8 throughout.
bool IsUtf8(const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[at]);
    // The top bits of the lead byte tell the length: 0, 110, 1110 or 11110. Zero stands for a byte
    // that cannot begin a character, such as a continuation byte.
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    // A character cut off by the end of the bytes fails here, which also keeps the loop below
    // within them.
    if (length == 0 || at + length > bytes.size()) return false;
    for (size_t i = 1; i < length; ++i) {
      if ((static_cast<uint8_t>(bytes[at + i]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

// A text of a file's chunk up to its terminator: some programs write UTF-8, older ones Latin-1.
std::string FromLatin1OrUtf8(const std::string& field) {
  // Without a terminator find() gives npos, and substr() takes the whole field.
  const std::string bytes = field.substr(0, field.find('\0'));
  if (IsUtf8(bytes)) return bytes;
  std::string text;
  // A Latin-1 byte has the same number as its Unicode code point, so each byte is converted by
  // itself. An FC, for instance, cannot begin a UTF-8 character, so the text comes here and the
  // byte becomes C3 BC.
  for (const char c : bytes) AppendUtf8(text, static_cast<uint8_t>(c));
  return text;
}

// A text frame of an ID3v2 tag, in its encoding: Latin-1, UTF-16 with or without a byte-order
// mark, or UTF-8. Ends at the first terminator.
std::string Id3Text(const std::string& frame) {
  // The values of a text frame's first byte, which names the encoding of the rest. Another value
  // leaves the text empty, and TitleOf falls back to the file name.
  enum { kLatin1 = 0, kUtf16 = 1, kUtf16BigEndian = 2, kUtf8 = 3 };
  // Without this, substr(1) below would throw for an empty frame.
  if (frame.empty()) return {};
  const int encoding = static_cast<uint8_t>(frame[0]);
  const std::string body = frame.substr(1);
  std::string text;
  if (encoding == kLatin1) {
    for (const char c : body) {
      if (c == '\0') break;
      AppendUtf8(text, static_cast<uint8_t>(c));
    }
  } else if (encoding == kUtf8) {
    text = body.substr(0, body.find('\0'));
  } else if (encoding == kUtf16 || encoding == kUtf16BigEndian) {
    bool big = encoding == kUtf16BigEndian;
    size_t at = 0;
    // Only encoding 1 begins with a byte-order mark, which is skipped. FE FF means big-endian;
    // anything else is read as little-endian.
    if (body.size() >= 2 && encoding == kUtf16) {
      big = body.compare(0, 2, "\xFE\xFF") == 0;
      at = 2;
    }
    // Reads two bytes at a time; an odd byte at the end is ignored. `high` keeps the first half of
    // a surrogate pair until its second half comes, and is 0 when none is waiting.
    for (uint32_t high = 0; at + 1 < body.size(); at += 2) {
      const auto first = static_cast<uint8_t>(body[at]);
      const auto second = static_cast<uint8_t>(body[at + 1]);
      const uint32_t unit = big ? first << 8 | second : second << 8 | first;
      if (unit == 0) break;
      if (unit >= 0xD800 && unit < 0xDC00) {
        high = unit;
      } else if (unit >= 0xDC00 && unit < 0xE000) {
        // Joins the two halves, each of which holds ten bits: D83D and DE00 give 0x10000 + (0x3D
        // << 10) + 0x200, which is U+1F600. A second half without a first is dropped.
        if (high) AppendUtf8(text, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        high = 0;
      } else {
        AppendUtf8(text, unit);
      }
    }
  }
  return text;
}

// The title frame of an ID3v2 tag at the start of an MP3 file, versions 2.3 and 2.4.
std::string Mp3Title(const fs::path& path) {
  constexpr size_t kHeader = 10;
  constexpr size_t kMostTag = 1 << 20;
  std::string bytes = ReadFile(path, kMostTag);
  // The size test comes first, as the version byte and the tag's size are read from these ten
  // bytes without further checks.
  if (bytes.size() < kHeader || bytes.compare(0, 3, "ID3") != 0) return {};
  const int version = static_cast<uint8_t>(bytes[3]);
  if (version != 3 && version != 4) return {};
  // Reads a size of four bytes with seven bits in each, as ID3v2 keeps the top bit clear: 00 00 02
  // 01 is 2 * 128 + 1 = 257.
  const auto synchsafe = [&](size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 7 | (static_cast<uint8_t>(bytes[at + i]) & 0x7F);
    return value;
  };
  // The tag's size does not count its own header. The end is also held to what was read, since a
  // tag may be longer than kMostTag.
  const size_t end = std::min(bytes.size(), kHeader + synchsafe(6));
  for (size_t at = kHeader; at + kHeader <= end;) {
    const std::string id = bytes.substr(at, 4);
    // Version 2.4 writes frame sizes with seven bits a byte, version 2.3 as plain numbers: 00 00
    // 02 01 is 257 in the one and 513 in the other.
    const size_t size = version == 4 ? synchsafe(at + 4) : BigEndian(bytes, at + 4, 4);
    // A zero where an id should be is the padding after the last frame. A frame that runs past the
    // end stops the search, so a title is not taken from a cut-off frame.
    if (id[0] == '\0' || at + kHeader + size > end) break;
    if (id == "TIT2") return Id3Text(bytes.substr(at + kHeader, size));
    at += kHeader + size;
  }
  return {};
}

// The INAM entry of a WAV file's LIST INFO chunk, or an AIFF file's NAME chunk.
std::string ChunkTitle(const fs::path& path) {
  // Only the first megabyte is searched. A title that stands behind more audio than that is not
  // found, and the file name serves instead.
  constexpr size_t kMostHeader = 1 << 20;
  const std::string bytes = ReadFile(path, kMostHeader);
  if (bytes.size() < 12) return {};
  const bool wav = bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0;
  const bool aiff = bytes.compare(0, 4, "FORM") == 0 &&
                    (bytes.compare(8, 4, "AIFF") == 0 || bytes.compare(8, 4, "AIFC") == 0);
  if (!wav && !aiff) return {};
  // The two formats share the layout of id, size and body, but RIFF stores sizes little-endian and
  // AIFF big-endian.
  const auto size_at = [&](size_t at) {
    return wav ? LittleEndian(bytes, at) : BigEndian(bytes, at, 4);
  };
  // Each turn needs a whole chunk header of eight bytes, so `body` is at most bytes.size(), and
  // substr() and compare() at that place do not throw. A body that runs past the end is clipped by
  // substr().
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = size_at(at + 4);
    const size_t body = at + 8;
    if (aiff && id == "NAME") return FromLatin1OrUtf8(bytes.substr(body, size));
    if (wav && id == "LIST" && bytes.compare(body, 4, "INFO") == 0) {
      // Walks the entries within the list, after the four letters of its type. A list without INAM
      // ends this loop, and the outer one goes on to the next chunk.
      for (size_t entry = body + 4; entry + 8 <= std::min(bytes.size(), body + size);) {
        const size_t length = size_at(entry + 4);
        if (bytes.compare(entry, 4, "INAM") == 0)
          return FromLatin1OrUtf8(bytes.substr(entry + 8, length));
        entry += 8 + length + (length & 1);
      }
    }
    // Chunks begin at even offsets, and the pad byte is not counted in the size: a chunk at 12
    // with a size of 5 is followed by one at 12 + 8 + 5 + 1 = 26.
    at = body + size + (size & 1);
  }
  return {};
}

// The tag's title, else the file name without its extension.
std::string TitleOf(const std::string& file) {
  const fs::path path = ToPath(file);
  std::string extension = ToUtf8(path.extension());
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A file with any other extension goes to ChunkTitle, which judges it by its first bytes and
  // gives nothing for a format that it does not know.
  const std::string tagged = extension == ".mp3" ? Mp3Title(path) : ChunkTitle(path);
  return tagged.empty() ? ToUtf8(path.stem()) : tagged;
}

// ---- The data part of a mixed-mode CD ----

using Items = Owned<ISO_ITEM_RECORD, VorxFreeIsoItemTree>;
using Track = Owned<CVorxIsoTrack, VorxFreeIsoTrack>;

// The items of a folder and of all below it. Links are followed; a folder that leads back to
// one that holds it is left out.
class ItemTree {
 public:
  explicit ItemTree(const fs::path& folder) { AddFolder(fs::absolute(folder), &first_); }
  // A copy would free the same items a second time.
  ItemTree(const ItemTree&) = delete;
  ~ItemTree() { VorxFreeIsoItemTree(first_); }
  ISO_ITEM_RECORD* first() const { return first_; }

 private:
  // `link` is the address of the pointer that the next item goes into: at first the parent's
  // firstChild, or first_ at the top, then the nextSibling of the item just added. So the items
  // keep the order of the listing, and a subfolder is filled before its next sibling is added.
  void AddFolder(const fs::path& folder, ISO_ITEM_RECORD** link) {
    // walked_ holds just the folders from the top down to this one, as each is removed once it is
    // listed. So a folder reached by two links side by side is taken twice, while a link back to a
    // holding folder is left out, which would otherwise recurse without end.
    walked_.push_back(IdentifyFolder(folder));
    ListFolder(folder, [&](const FolderEntry& entry) {
      if (!entry.is_folder && !entry.is_file) return;
      if (entry.is_folder &&
          std::ranges::find(walked_, IdentifyFolder(entry.path)) != walked_.end())
        return;
      // Owned here until it is linked into the tree, so that it is freed if storing its path
      // throws.
      Items item(VorxCreateIsoItem());
      if (!item) throw std::bad_alloc();
      const Text& path = paths_.emplace_back(ToText(entry.path));
      item->sourcePathWide = path.c_str();
      // Points at the last part of the same stored path instead of keeping a second text: in
      // "/a/b.txt" the last separator is at 2, so the name begins at 3.
      item->nameWide = &path[path.rfind(fs::path::preferred_separator) + 1];
      item->isDirectory = entry.is_folder;
      *link = item.release();
      ISO_ITEM_RECORD* added = *link;
      link = &added->nextSibling;
      if (entry.is_folder) AddFolder(entry.path, &added->firstChild);
    });
    walked_.pop_back();
  }

  ISO_ITEM_RECORD* first_ = nullptr;
  std::vector<std::optional<FolderId>> walked_;
  // A deque, as growing at its end leaves the earlier elements where they are. A vector would move
  // them and break the pointers that the items hold.
  std::deque<Text> paths_;  // the items point into them
};

Track MakeDataTrack(const ItemTree& items, const std::string& folder) {
  // canonical() resolves links and "." first, so that a folder given as "." is still labelled with
  // its real name. It throws if the folder does not exist.
  const Text label = ToText(fs::canonical(ToPath(folder)).filename());
  Track track(VorxCreateIsoTrackEx(items.first(), label.c_str(), kIsoFlags));
  if (!track) throw Failure("cannot make the data track");
  return track;
}

// ---- The burn ----

volatile std::sig_atomic_t interrupted = 0;
constexpr int kEndingSignals[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};
// The one flag that ends a burn. The signal handler and ShowWait set it, and the library's idle
// callback, the burn's abort callback and OnPercent report it. Nothing clears it again.
VORX_BOOL IsInterrupted(void*) { return interrupted; }

// What the user sees of a burn: a bar on a terminal, the engine's errors and its questions.
class Display {
 public:
  // The callbacks find the display through user_data, so it must stay in place until VorxBurn
  // returns.
  VORX_PROGRESS Callbacks() {
    return {.on_percent = OnPercent,
            .is_aborted = IsInterrupted,
            .on_log_line = OnLogLine,
            .on_phase_text = OnPhaseText,
            .user_data = this};
  }

  void EndLine() {
    // exchange() clears the mark as it reads it, so a second call prints no empty line.
    if (std::exchange(bar_shown_, false)) std::fputc('\n', stderr);
  }

  void Print(const std::string& text) {
    EndLine();
    std::fprintf(stderr, "%s\n", text.c_str());
  }

  // `data` is a number or a pointer depending on the request, so each case must cast it in its own
  // way. `display` is the pointer that Burn hands to Library with this function.
  static int32_t OnDialog(void* display, int32_t request, intptr_t data, intptr_t) {
    auto& self = *static_cast<Display*>(display);
    switch (request) {
      case VORX_DIALOG_WAIT_FOR_DISC: return self.ShowWait(static_cast<int32_t>(data));
      case VORX_DIALOG_AUDIO_PROBLEMS: return self.AskAboutProblems(static_cast<uint32_t>(data));
      case VORX_DIALOG_MESSAGE_BOX:
        self.Print(ToUtf8(reinterpret_cast<const VORX_MESSAGE_BOX*>(data)->text));
        return VORX_ANSWER_DEFAULT;
      default: return VORX_ANSWER_DEFAULT;
    }
  }

 private:
  // Nobody changes the disc here, so a wait gives up.
  int32_t ShowWait(int32_t reason) {
    if (reason == VORX_WAIT_ACCESSING_DISC) return VORX_ANSWER_DEFAULT;
    const Block<VORX_WCHAR> prompt(VorxGetLocalizedWaitCDTexts(reason));
    if (prompt) Print(ToUtf8(prompt.get()));
    // The answer alone would not end the wait; the flag does, as a signal would, and Burn then
    // reports an aborted burn.
    interrupted = 1;
    return VORX_ANSWER_DEFAULT;
  }

  // What the recorder cannot write: the user decides on a terminal; elsewhere the engine
  // corrects it.
  int32_t AskAboutProblems(uint32_t problems) {
    struct Problem {
      uint32_t bit;
      const char* text;
    };
    constexpr Problem kProblems[] = {{VORX_AUDIO_PROBLEM_FIRST_PAUSE, "the first track's pause"},
                                     {VORX_AUDIO_PROBLEM_PAUSES, "the pauses"},
                                     {VORX_AUDIO_PROBLEM_INDEX_MARKS, "index marks"},
                                     {VORX_AUDIO_PROBLEM_ISRC, "ISRC"},
                                     {VORX_AUDIO_PROBLEM_TRACK_FLAGS, "the track flags"}};
    std::string text = "The recorder cannot write";
    const char* separator = " ";
    // Lists the problems whose bits are set: with pauses and ISRC the text is "The recorder cannot
    // write the pauses, ISRC. Burn without them?"
    for (const Problem& problem : kProblems) {
      if (!(problems & problem.bit)) continue;
      text += std::string(separator) + problem.text;
      separator = ", ";
    }
    text += ". Burn without them?";
    if (!can_ask_) {
      Print("Note: " + text + " Yes, as there is nobody to ask.");
      return VORX_ANSWER_YES;
    }
    EndLine();
    std::fprintf(stderr, "%s [y/n] ", text.c_str());
    char answer[16] = "";
    // End of input counts as no. Only the first letter of an answer matters, in either case; an
    // empty line is a no as well.
    if (!std::fgets(answer, sizeof answer, stdin)) return VORX_ANSWER_NO;
    return std::tolower(static_cast<unsigned char>(answer[0])) == 'y' ? VORX_ANSWER_YES
                                                                      : VORX_ANSWER_NO;
  }

  static VORX_BOOL OnPercent(void* display, uint32_t percent) {
    auto& self = *static_cast<Display*>(display);
    if (self.on_terminal_) {
      // At 40 percent 20 of the 50 places are filled. The carriage return makes each bar overwrite
      // the last, and the padding keeps its width the same.
      const std::string bar(percent * kBarWidth / 100, '#');
      std::fprintf(stderr, "\r[%-*s] %3u%%", kBarWidth, bar.c_str(), percent);
      self.bar_shown_ = true;
    }
    return IsInterrupted(nullptr);
  }

  static void OnPhaseText(void* display, const VORX_WCHAR* text) {
    static_cast<Display*>(display)->Print(ToUtf8(text));
  }

  static void OnLogLine(void* display, int32_t kind, const VORX_WCHAR* text) {
    if (kind == VORX_LOG_ERROR || kind == VORX_LOG_WARNING)
      static_cast<Display*>(display)->Print(ToUtf8(text));
  }

  static constexpr int kBarWidth = 50;
  const bool on_terminal_ = isatty(fileno(stderr));
  // Must stay below on_terminal_, as members are initialised in the order of their declaration.
  // The question goes to stderr and the answer comes from stdin, so both must be terminals.
  const bool can_ask_ = on_terminal_ && isatty(fileno(stdin));
  bool bar_shown_ = false;
};

// A disc's record with room for `count` tracks.
class DiscRecord {
 public:
  // The record ends in an array of tracks, so its size is known only at run time. Whole 64-bit
  // words give it alignment, and the vector zeroes them, so a field that Burn does not set is 0 or
  // null. The added word makes up for the division's rounding down: 100 bytes need 100 / 8 + 1 =
  // 13 words.
  explicit DiscRecord(size_t count)
      : words_((offsetof(VORX_WRITE_DISC, tracks) +
                std::max<size_t>(count, 1) * sizeof(VORX_AUDIO_TRACK)) /
                   sizeof(uint64_t) +
               1) {
    record().track_count = static_cast<uint32_t>(count);
  }
  VORX_WRITE_DISC& record() { return *reinterpret_cast<VORX_WRITE_DISC*>(words_.data()); }
  // `index` must be below the count given to the constructor; it is not checked.
  VORX_AUDIO_TRACK& track(size_t index) { return *(record().tracks + index); }

 private:
  std::vector<uint64_t> words_;
};

// The texts of the records are in the system's code page, which on Linux is UTF-8.
std::string ToCodePage(const std::string& utf8) {
#ifdef _WIN32
  const std::wstring wide = ToPath(utf8).wstring();
  // With a length of -1 the terminator is converted and counted too: "abc" needs 4 bytes, and the
  // resize below takes the last one off again. If the conversion fails the size is 0; max() then
  // keeps one byte, so that size() - 1 does not wrap and the result is empty.
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(std::max(size, 1)), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text.data(), size, nullptr, nullptr);
  text.resize(text.size() - 1);
  return text;
#else
  return utf8;
#endif
}

void PrepareTarget(VORX_DEVICE_HANDLE device, const std::string& target) {
  if (IsDriveName(target)) return ExpectDisc(device, target);
  const std::optional<Text> name = ToTextIfValid(ToPath(target));
  if (!name) throw std::runtime_error("the name " + target + " is not UTF-8");
  // An image has no disc to look at, so the medium is stated here. This must come before VorxBurn
  // uses the device.
  if (VorxInitImageRecorder(device, name->c_str(), 0, VORX_MEDIA_CD) != 0) {
    throw Failure("cannot write " + target);
  }
}

void Burn(const Options& options) {
  // Declared before the library, which holds a pointer to it, so that it is destroyed after it.
  Display display;
  const Library library({.idle = {IsInterrupted}, .dialog = {Display::OnDialog, &display}});
  const VORX_DEVICE_HANDLE device = OpenDevice(options.target);
  PrepareTarget(device, options.target);

  // A deque keeps each string in place while more are added, so the pointers that text() returns
  // stay good until Burn ends. The same goes for `paths`.
  std::deque<std::string> texts;  // the record points into them
  const auto text = [&](const std::string& utf8) {
    return texts.emplace_back(ToCodePage(utf8)).c_str();
  };
  std::deque<std::string> paths;

  DiscRecord disc(options.tracks.size());
  disc.record().title = text(options.title);
  disc.record().performer = text(options.performer);
  disc.record().media = VORX_MEDIA_CD;
  const uint32_t pause = static_cast<uint32_t>(options.pause * kFramesPerSecond + 0.5);
  for (size_t i = 0; i < options.tracks.size(); ++i) {
    const std::string& file = options.tracks[i];
    // With an error code a missing file gives false instead of an exception. All tracks are
    // checked in this loop, before the burn begins, so a mistyped name does not cost a disc.
    std::error_code missing;
    if (!fs::is_regular_file(ToPath(file), missing))
      throw std::runtime_error("there is no file " + file);
    VORX_AUDIO_TRACK& track = disc.track(i);
    // With --pause 3 the tracks get 150, 225, 225 and so on; with a crossfade they get 150, 0, 0,
    // and --pause has no effect.
    track.pause_blocks = i == 0 ? kFirstPause : options.crossfade > 0 ? 0 : pause;
    track.title = text(TitleOf(file));
    track.performer = text(options.performer);
    track.source.kind = VORX_EXCHANGE_AUDIO_FILE;
    const std::string& path = paths.emplace_back(ToCodePage(ToUtf8(fs::absolute(ToPath(file)))));
    track.source.data.long_file_name = {0, path.c_str()};
  }

  // Each entry: its size, then the fade into its track in CD frames.
  std::vector<uint32_t> fades;
  if (options.crossfade > 0) {
    const uint32_t frames = static_cast<uint32_t>(options.crossfade * kFramesPerSecond + 0.5);
    for (size_t i = 0; i < options.tracks.size(); ++i) {
      // Three tracks and a fade of 2 seconds give 8, 0, 8, 150, 8, 150. The first track has
      // nothing before it to fade over.
      fades.insert(fades.end(), {2 * sizeof(uint32_t), i == 0 ? 0 : frames});
    }
    // Passes a bare pointer, so the vector must be complete by now and must live until the option
    // is set back to null after the burn.
    VorxSetOption(VORX_OPTION_CROSS_FADES, fades.data());
  }

  // Declared before `data`, so that the track made from these items is freed before them.
  std::optional<ItemTree> items;
  Track data;
  if (!options.data.empty()) {
    items.emplace(ToPath(options.data));
    data = MakeDataTrack(*items, options.data);
    disc.record().iso_track = data.get();
    disc.record().mixed_mode = 1;
  }

  // CD-TEXT is written only at once: the engine would write the disc so for it.
  const uint32_t mode = options.track_at_once ? 0 : VORX_BURN_DISC_AT_ONCE | VORX_BURN_CD_TEXT;
  // Simulating takes the place of the write flag and is not added to it.
  const uint32_t flags = (options.simulate ? VORX_BURN_SIMULATE : VORX_BURN_WRITE) |
                         VORX_BURN_UNDERRUN_PROTECTION | VORX_BURN_NO_EJECT | mode;
  VORX_PROGRESS progress = display.Callbacks();
  const int32_t result =
      VorxBurn(device, VORX_FORMAT_ISO_AUDIO, &disc.record(), flags, 0, &progress);
  // Ends the bar's line before an error below is printed by main.
  display.EndLine();
  // Done before the result is examined, as the throws below would free `fades` while the option
  // still pointed to it.
  VorxSetOption(VORX_OPTION_CROSS_FADES, nullptr);
  if (result == VORX_BURN_ABORTED) throw std::runtime_error("the burn was aborted");
  if (result != VORX_BURN_OK) throw Failure("the burn failed (" + std::to_string(result) + ")");
  display.Print("burn_audio: " + options.target +
                (options.simulate ? " was simulated" : " is written"));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    // Parsed in a try block of its own, since only a wrong command line shows the usage and
    // returns 2. A failed burn returns 1.
    options = ParseOptions(GetArguments(argc, argv));
  } catch (const UsageError& error) {
    std::fprintf(stderr, "burn_audio: %s\n%s", error.what(), kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The handler only sets the flag, as little else is allowed in one. The burn ends when a
  // callback next reports it, so Burn returns through its destructors.
  for (const int signal : kEndingSignals) std::signal(signal, [](int) { interrupted = 1; });
  try {
    Burn(options);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "burn_audio: %s\n", error.what());
    return 1;
  }
}
