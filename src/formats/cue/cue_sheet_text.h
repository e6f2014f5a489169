// The text form of a cue sheet: the tracks of a CD and the data files that hold them, one command
// a line. Commands may be written in any case; the words of their arguments (modes, flags, file
// types after upper-casing) are matched exactly. Times are minutes, seconds and frames (mm:ss:ff),
// at 75 frames a second.
//
// The sheet is taken as 8-bit text, a byte a character; paths and texts come back as written.
// Nothing here opens a file: what the paths name and how long the files are is the reader's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/track_mode.h"

namespace vorx::cue {

enum class FileType : int32_t { Binary = 0, Motorola = 1, Aiff = 2, Wave = 3, Mp3 = 4 };

// The words of FLAGS.
namespace track_flag {
inline constexpr uint8_t kCopyPermitted = 0x01;  // DCP
inline constexpr uint8_t kFourChannels = 0x02;   // 4CH
inline constexpr uint8_t kPreEmphasis = 0x04;    // PRE
inline constexpr uint8_t kSerialCopy = 0x08;     // SCMS
}  // namespace track_flag

inline constexpr uint32_t kFramesPerSecond = 75;
inline constexpr size_t kNoFile = SIZE_MAX;
inline constexpr uint32_t kLastIndexNumber = 99;
// Track 1's pause in front of the program area, which every sheet leaves unwritten.
inline constexpr uint32_t kFirstTrackPause = 150;

struct DataFile {
  std::string path;  // as written, quotes removed
  FileType type = FileType::Binary;
};

struct Index {
  int32_t number = 0;
  uint32_t frames = 0;  // from the start of its data file
  // Into the sheet's files: the file that was open when the index was given, or kNoFile.
  size_t file = 0;
};

// The lines of one track, from its TRACK or its FILE line to the next.
struct TrackBlock {
  int32_t number = 0;   // 0 when the block has no TRACK line
  uint32_t pregap = 0;  // frames; track 1 has kFirstTrackPause more
  uint32_t postgap = 0;
  // Into the sheet's files: the one that the block's FILE line opens, when it begins with one.
  std::optional<size_t> opens_file;
  std::string isrc, title, performer, songwriter;
  uint8_t flags = 0;  // track_flag bits
  TRACKMODE mode = TRM_ILLEGAL_MODE;
  // Sorted by number, then by position.
  std::vector<Index> indexes;

  const Index* FindIndex(int32_t number) const;
  // Index 0 when there is one, else the lowest.
  const Index* FirstIndex() const { return indexes.empty() ? nullptr : &indexes.front(); }
};

struct CueSheetText {
  std::vector<DataFile> files;
  std::vector<TrackBlock> tracks;
  // Texts of the album. The catalogue number is read, but not kept.
  std::string cd_text_file;
  std::string title, performer, songwriter;
};

// Nothing when a line holds an unknown command, a malformed argument or a word that is no mode,
// flag or file type, or a command where it does not belong (CATALOG or CDTEXTFILE inside a
// track, TRACK or FILE twice in one, an index number above 99).
//
// A FILE line inside a track that has an INDEX 00 and no INDEX 01 yet continues that track: its
// pause ends the file before, and its INDEX 01 lies in the new one.
std::optional<CueSheetText> ParseCueSheetText(std::string_view text);

// "mm:ss:ff" with at most 99 minutes, 59 seconds and 74 frames, in frames.
std::optional<uint32_t> ParseCueTime(std::string_view text);

// Whether a path of the sheet names its file apart from the sheet's folder: from a root ("\" or
// "/") or a drive ("C:").
bool IsRootedCuePath(std::string_view path);

}  // namespace vorx::cue
