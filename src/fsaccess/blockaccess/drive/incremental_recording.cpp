#include "fsaccess/blockaccess/drive/incremental_recording.h"

#include <algorithm>

namespace vorx {

bool ExtIncrementalRecording::Start() {
  auto* blank_area = FindExtensionOf<IVorxBAExtBlankAreaControl>(writer_);
  if (writer_.FindExtension(kType) != this || !blank_area) return false;
  next_writable_ = AskNextWritable();
  if (next_writable_ == kNoBlock) return false;

  auto& tracks = writer_.tracks();
  if (tracks.empty())  // a blank disc
    tracks.push_back({.first_block = next_writable_, .block_size = kDiscBlockSize});
  size_t index = tracks.size() - 1;
  while (index > 0 && tracks[index].first_block > next_writable_) --index;
  track_ = &tracks[index];
  end_limit_ =
      index + 1 < tracks.size() ? tracks[index + 1].first_block : blank_area->GetCapacity();
  SetTrackEnd(next_writable_);
  return writer_.InitCache() == FSResult::Ok;
}

bool ExtIncrementalRecording::AdjustWritePosition(uint64_t* block) {
  if (next_writable_ == kNoBlock) next_writable_ = AskNextWritable();
  if (next_writable_ == kNoBlock) return false;
  if (IsNegativeBlock(*block) || *block < next_writable_) *block = next_writable_;
  return true;
}

bool ExtIncrementalRecording::SetTrackEnd(uint64_t end) {
  if (!track_ || end > end_limit_) return false;
  track_->block_count = std::max(end, EndOf(*track_)) - track_->first_block;
  return true;
}

uint64_t ExtIncrementalRecording::AskNextWritable() {
  auto* blank_area = FindExtensionOf<IVorxBAExtBlankAreaControl>(writer_);
  if (!blank_area || writer_.WriteOut() != FSResult::Ok) return kNoBlock;
  return blank_area->GetNextWritableBlock();
}

}  // namespace vorx
