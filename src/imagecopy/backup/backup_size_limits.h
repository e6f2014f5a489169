// How large the discs and the piece files of a backup may be, by the medium they go to.
#pragma once

#include <cstdint>
#include <optional>

#include "support/media_type.h"

namespace vorx {

struct BackupSizeLimits {
  int64_t disc_mib = 0;   // what one disc takes, its file system aside
  int64_t piece_mib = 0;  // the largest piece file
};

inline constexpr uint64_t kMebibyte = 1 << 20;
// What a disc keeps for its file system and the rounding of files.
inline constexpr int64_t kFileSystemMarginMib = 3;

// For a medium mask as the compilation holds it. A mask that the table does not know, and whose
// capacity is not known either, gets limits below 1.
BackupSizeLimits GetBackupSizeLimits(DISC_MEDIA_TYPE medium);

}  // namespace vorx
