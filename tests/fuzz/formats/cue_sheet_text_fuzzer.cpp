#include "formats/cue/cue_sheet_text.h"
#include "formats/cue/cue_track_cuts.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// The sheet's text, and then the cuts of its tracks out of files whose lengths the input's first
// bytes give.
int ParseInput(ByteView input) {
  const auto sheet = cue::ParseCueSheetText(input.Text(0, input.size()));
  if (!sheet) return 0;
  // Every index names a file of the sheet or none, and the indexes of a track are sorted.
  for (const cue::TrackBlock& track : sheet->tracks) {
    if (track.opens_file && *track.opens_file >= sheet->files.size()) __builtin_trap();
    for (size_t i = 0; i < track.indexes.size(); ++i) {
      const cue::Index& index = track.indexes[i];
      if (index.file != cue::kNoFile && index.file >= sheet->files.size()) __builtin_trap();
      if (index.number > 99 || (i > 0 && index.number < track.indexes[i - 1].number)) {
        __builtin_trap();
      }
    }
  }
  std::vector<uint64_t> lengths;
  for (size_t i = 0; i < sheet->files.size(); ++i) {
    lengths.push_back(uint64_t{input.Be32(i * 4 % std::max<size_t>(input.size(), 1))} * 16);
  }
  const auto cuts = cue::CutTracks(*sheet, lengths);
  if (!cuts) return 1;
  // The pieces lie in their files.
  for (const cue::TrackCut& cut : *cuts) {
    for (const cue::TrackPiece& piece : cut.pieces) {
      if (piece.file >= lengths.size() || piece.offset > lengths[piece.file] ||
          piece.length > lengths[piece.file] - piece.offset) {
        __builtin_trap();
      }
    }
  }
  return 1;
}

}  // namespace vorx::test
