/*
 * Fills a raw sector with the empty content that suits a track mode, and refuses modes that name
 * no single kind of sector before it touches the buffer.
 */
#include "formats/cd/empty_sector.h"

#include <algorithm>

namespace vorx::cd {

bool GenRawEmptySector(RawSector sector, TRACKMODE mode, int32_t block) {
  if (mode >= TRM_ILLEGAL_MODE || mode == TRM_DATA_IDENTIFY_MODE1OR2) return false;
  static constexpr std::array<uint8_t, SectorUserData::extent> kZeros{};
  switch (GetTrackModeDataKind(mode)) {
    case TrackDataKind::Audio: std::ranges::fill(sector, 0); break;
    case TrackDataKind::Mode1: GenECCAndEDC_Mode1(kZeros, block, sector); break;
    case TrackDataKind::Mode2:
      // Every mode 2 track gets form 1 here, so the same zeros serve as user data for it and for
      // mode 1.
      GenECCAndEDC_Mode2Form1(kZeros, kDataSubheader, block, sector);
      break;
  }
  return true;
}

}  // namespace vorx::cd
