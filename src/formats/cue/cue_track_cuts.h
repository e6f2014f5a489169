// Where a cue sheet's tracks lie in its data files. A file's positions are frames of the blocks
// of the tracks before them, each track's blocks of its own mode's size; a track runs from the
// end of the one before (or the start of the file that it opens) to the next track's first index,
// or to the end of its files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/cue/cue_sheet_text.h"

namespace vorx::cue {

// Bytes of one file.
struct TrackPiece {
  size_t file = 0;
  uint64_t offset = 0;
  uint64_t length = 0;
};

struct TrackCut {
  std::vector<TrackPiece> pieces;       // more than one where the track's pause ends a file
  uint32_t index0 = 0;                  // blocks of the data before index 1
  std::vector<uint32_t> index_lengths;  // of index 1 and on, up to the last index given
};

// One cut for each of the sheet's tracks, given the lengths of its files in bytes. Nothing when a
// track has no file, when its next track has no index, or when an index lies before its track,
// beyond its files, or before the index below it.
std::optional<std::vector<TrackCut>> CutTracks(const CueSheetText& sheet,
                                               std::span<const uint64_t> file_lengths);

}  // namespace vorx::cue
