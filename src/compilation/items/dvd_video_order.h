// The order in which DVD-Video players expect the files of VIDEO_TS on the disc.
#pragma once

#include <cstdint>

namespace vorx {

class CBaseIsoItemInfo;

// In the order of the files within one title set.
enum class DvdVideoFileKind : uint32_t {
  None = 0,
  Ifo = 1,
  Vob = 2,
  Bup = 3,
};

// By the item's own name. With `check_location` only files in \VIDEO_TS have a kind.
DvdVideoFileKind GetDVDVideoFileKind(const CBaseIsoItemInfo& item, bool check_location);

// For two items that both have a kind: the video manager comes first, then each title set.
bool DVDVideoOrderBefore(const CBaseIsoItemInfo& a, const CBaseIsoItemInfo& b,
                         DvdVideoFileKind kind_a, DvdVideoFileKind kind_b);

}  // namespace vorx
