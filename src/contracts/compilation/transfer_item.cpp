#include "contracts/compilation/transfer_item.h"

#include <algorithm>

namespace vorx {
namespace {

uint64_t SumFrom(int32_t first_index, const TrackProperties& track) {
  const int32_t last_index = std::min(track.last_index, TrackProperties::kIndexCount - 1);
  uint64_t sum = 0;
  for (int32_t index = first_index; index <= last_index; ++index) sum += track.index_blocks[index];
  return sum;
}

}  // namespace

TrackProperties TrackProperties::Of(TRACKMODE mode, uint32_t blocks) {
  return {.mode = mode,
          .source_mode = mode,
          .block_size = static_cast<uint32_t>(GetTrackModeBlockSize(mode)),
          .last_index = 1,
          .index_blocks = {kStandardPauseBlocks, blocks}};
}

uint64_t SumIndexLengths(const TrackProperties& track) { return SumFrom(0, track); }

uint64_t SumIndexLengthsAfterIndex0(const TrackProperties& track) { return SumFrom(1, track); }

}  // namespace vorx
