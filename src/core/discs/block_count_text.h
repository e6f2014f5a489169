#pragma once

#include <cstdint>
#include <string>

namespace vorx {

struct BlockCountStyle {
  bool duration = false;    // as minutes, seconds and frames
  bool with_pause = false;  // the first track's two seconds count too; implies `duration`
  bool line_break = false;  // behind the duration
  bool size = false;        // in MiB
  bool raw_blocks = false;  // of 2352 bytes, not 2048
};

// The length of a disc or a track, in the user's conventions.
std::u16string FormatBlockCountText(uint32_t blocks, BlockCountStyle style);

}  // namespace vorx
