#include "formats/cue/cue_track_cuts.h"

#include <algorithm>

namespace vorx::cue {
namespace {

// Where the next track begins: a file, and a place in it in frames and in bytes.
struct Cursor {
  size_t file = kNoFile;
  uint32_t frames = 0;
  uint64_t bytes = 0;
};

// Cuts one track out of the sheet's files. Positions of a file are frames of the blocks that its
// tracks have, each its own size.
class TrackCutter {
 public:
  TrackCutter(std::span<const uint64_t> files, const TrackBlock& track, const TrackBlock* next,
              Cursor& cursor)
      : files_(files), track_(track), next_(next), cursor_(cursor) {}

  // False when the track's indexes lie before its start or beyond its files.
  bool Cut();

  TrackCut cut;

 private:
  bool CutToIndex(const Index& end);
  bool CutToEndOfFile();
  std::optional<uint64_t> BlockOf(const Index& index) const;
  bool MeasureIndexes();

  std::span<const uint64_t> files_;
  const TrackBlock& track_;
  const TrackBlock* next_;
  Cursor& cursor_;
  Cursor start_;
  uint32_t block_size_ = 0;
};

bool TrackCutter::Cut() {
  if (track_.opens_file) cursor_ = {.file = *track_.opens_file};
  if (cursor_.file >= files_.size()) return false;
  start_ = cursor_;
  const int32_t block_size = GetTrackModeBlockSize(track_.mode);
  if (block_size <= 0) return false;
  block_size_ = static_cast<uint32_t>(block_size);
  const bool same_file_goes_on = next_ && !next_->opens_file;
  if (same_file_goes_on) {
    const Index* end = next_->FirstIndex();
    if (!end || !CutToIndex(*end)) return false;
  } else if (!CutToEndOfFile()) {
    return false;
  }
  return MeasureIndexes();
}

// Up to the next track's first index, in this file or in one that this track's pause ends.
bool TrackCutter::CutToIndex(const Index& end) {
  if (end.file >= files_.size() || end.file < cursor_.file) return false;
  if (end.file == cursor_.file && end.frames < cursor_.frames) return false;
  const uint64_t end_bytes =
      end.file == cursor_.file ? cursor_.bytes + uint64_t{end.frames - cursor_.frames} * block_size_
                               : uint64_t{end.frames} * block_size_;
  if (end_bytes >= files_[end.file]) return false;
  for (size_t file = cursor_.file; file < end.file; ++file) {
    if (cursor_.bytes > files_[file]) return false;
    cut.pieces.push_back({file, cursor_.bytes, files_[file] - cursor_.bytes});
    cursor_ = {.file = file + 1};
  }
  cut.pieces.push_back({end.file, cursor_.bytes, end_bytes - cursor_.bytes});
  cursor_ = {.file = end.file, .frames = end.frames, .bytes = end_bytes};
  return true;
}

// Through the end of the last file that the track's indexes name.
bool TrackCutter::CutToEndOfFile() {
  size_t last = cursor_.file;
  for (const Index& index : track_.indexes) {
    if (index.file != kNoFile) last = std::max(last, index.file);
  }
  for (size_t file = cursor_.file; file <= last; ++file) {
    if (cursor_.bytes > files_[file]) return false;
    cut.pieces.push_back({file, cursor_.bytes, files_[file] - cursor_.bytes});
    cursor_ = {.file = file + 1};
  }
  cursor_ = {.file = last};
  return true;
}

// Counted from the track's first block of data.
// Counted from the track's first block of data; nothing for a place outside the track.
std::optional<uint64_t> TrackCutter::BlockOf(const Index& index) const {
  uint64_t before = 0;
  for (const TrackPiece& piece : cut.pieces) before += piece.length;
  const uint64_t blocks = before / block_size_;
  std::optional<uint64_t> block;
  if (index.file == start_.file) {
    if (index.frames >= start_.frames) block = index.frames - start_.frames;
  } else {
    before = 0;
    for (const TrackPiece& piece : cut.pieces) {
      if (piece.file == index.file) {
        block = before / block_size_ + index.frames;
        break;
      }
      before += piece.length;
    }
  }
  return block && *block <= blocks ? block : std::nullopt;
}

bool TrackCutter::MeasureIndexes() {
  const Index* zero = track_.FindIndex(0);
  const Index* one = track_.FindIndex(1);
  std::optional<uint64_t> previous = 0;
  if (one && !(previous = BlockOf(*one))) return false;
  if (zero && one) {
    const std::optional<uint64_t> pause = BlockOf(*zero);
    if (!pause || *pause > *previous || *previous - *pause > UINT32_MAX) return false;
    cut.index0 = static_cast<uint32_t>(*previous - *pause);
  }
  for (int32_t number = 2; const Index* index = track_.FindIndex(number); ++number) {
    const std::optional<uint64_t> at = BlockOf(*index);
    if (!at || *at < *previous || *at - *previous > UINT32_MAX) return false;
    cut.index_lengths.push_back(static_cast<uint32_t>(*at - *previous));
    previous = at;
  }
  return true;
}

}  // namespace

std::optional<std::vector<TrackCut>> CutTracks(const CueSheetText& sheet,
                                               std::span<const uint64_t> file_lengths) {
  if (file_lengths.size() != sheet.files.size()) return std::nullopt;
  std::vector<TrackCut> cuts;
  Cursor cursor;
  for (size_t i = 0; i < sheet.tracks.size(); ++i) {
    const TrackBlock* next = i + 1 < sheet.tracks.size() ? &sheet.tracks[i + 1] : nullptr;
    TrackCutter cutter(file_lengths, sheet.tracks[i], next, cursor);
    if (!cutter.Cut()) return std::nullopt;
    cuts.push_back(std::move(cutter.cut));
  }
  return cuts;
}

}  // namespace vorx::cue
