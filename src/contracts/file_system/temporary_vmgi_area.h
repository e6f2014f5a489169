// Where a video recorder's DVD keeps its temporary video manager: the three files VIDEO_TS.IFO,
// VIDEO_TS.VOB and VIDEO_TS.BUP lie back to back and end with the first blocks of the disc. The
// engine writes it there, and the driver keltmpvimport knows such a disc by it.
#pragma once

#include <cstdint>

namespace vorx {

inline constexpr uint32_t kTemporaryVmgiArea = 12272;  // blocks

}  // namespace vorx
