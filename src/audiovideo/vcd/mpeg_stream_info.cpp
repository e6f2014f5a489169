/*
 * Computes a track's playing time from its listed I-frames and tail.
 */
#include "audiovideo/vcd/mpeg_stream_info.h"

namespace vorx {

uint32_t IFrameBlocks::PlayingTime() const {
  if (entries.size() < 2) return 0;
  return entries.back().time - entries.front().time + tail_time;
}

}  // namespace vorx
