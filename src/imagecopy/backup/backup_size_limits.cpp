#include "imagecopy/backup/backup_size_limits.h"

#include <algorithm>

#include "support/media_info.h"

namespace vorx {
namespace {

// The blocks of the yellow marker are of 2048 bytes, so that 512 of them make a MiB.
constexpr uint32_t kBlocksPerMib = 512;
constexpr int64_t kLargePieceMib = 1300;

constexpr uint32_t kAllMedia = 0xFFFFFFFF;
constexpr uint32_t kAnyMediumMask = 0x4885E;

// Which limit stands when the capacity of the medium is not known.
struct Row {
  std::initializer_list<uint32_t> media;  // exact values of the mask
  int64_t disc_mib;                       // 0: only what is measured
  bool disc_always = false;               // whatever is measured
  int64_t piece_mib = 0;                  // 0: as the disc
};

const Row kRows[] = {
    {{0x1, 0x1000, 0x2000, 0x3000, 0x7000}, 650},
    {{kAllMedia, 0x0, 0x2, 0x4, 0x6, 0x8, 0x10, 0x18, 0x1C, 0x40, 0x8006, 0x40018, kAnyMediumMask,
      0x4887E},
     4369,
     false,
     kLargePieceMib},
    {{0x8000, 0x40000, 0x48000}, 8151, true, kLargePieceMib},
    {{0x2000000, 0x4000000}, 14305, false, kLargePieceMib},
    {{0x8000000, 0x10000000, 0x3E000000}, 19073, false, kLargePieceMib},
    {{0x200000, 0x400000, 0xC1E30000, 0xC1F30000}, 22220, false, kLargePieceMib},
};

int64_t MeasuredMib(uint32_t medium) {
  if (medium == 0 || medium == kAllMedia || medium == kAnyMediumMask) return 0;
  const std::optional<CapacityMarkers> markers =
      GetYellowAndRedMarkerPos(static_cast<DISC_MEDIA_TYPE>(medium));
  return markers ? markers->yellow / kBlocksPerMib : 0;
}

}  // namespace

BackupSizeLimits GetBackupSizeLimits(DISC_MEDIA_TYPE medium_mask) {
  const auto medium = static_cast<uint32_t>(medium_mask);
  const int64_t measured = MeasuredMib(medium);
  const auto row = std::ranges::find_if(
      kRows, [&](const Row& r) { return std::ranges::count(r.media, medium) > 0; });
  BackupSizeLimits limits{measured, measured};
  if (row != std::end(kRows)) {
    limits.disc_mib = row->disc_always || measured == 0 ? row->disc_mib : measured;
    limits.piece_mib = row->piece_mib != 0 ? row->piece_mib : limits.disc_mib;
  }
  limits.disc_mib -= kFileSystemMarginMib;
  limits.piece_mib -= kFileSystemMarginMib;
  return limits;
}

}  // namespace vorx
