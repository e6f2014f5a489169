#include "formats/cue/cue_sheet_text.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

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
  return 1;
}

}  // namespace vorx::test
