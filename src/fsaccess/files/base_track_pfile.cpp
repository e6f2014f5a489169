#include "fsaccess/files/base_track_pfile.h"

#include <algorithm>

namespace vorx {

FileError CBaseTrackPFile::Write(const void*, uint32_t, uint32_t* written) {
  if (written) *written = 0;
  return kFileFailed;
}

FileError CBaseTrackPFile::GetPosition(uint64_t* position) {
  if (!position) return kFileFailed;
  *position = position_;
  return kFileOk;
}

FileError CBaseTrackPFile::Seek(SeekOrigin origin, int64_t offset) {
  uint64_t target = offset;  // a position before the start wraps around, far beyond the end
  switch (origin) {
    case SeekOrigin::None: return kFileOk;
    case SeekOrigin::Start: break;
    case SeekOrigin::End: target = size() - target; break;
    case SeekOrigin::Current: target += position_; break;
    default: return kFileFailed;
  }
  if (target >= size()) return kFileFailed;
  position_ = target;
  return kFileOk;
}

FileError CBaseTrackPFile::GetSize(uint64_t* bytes) {
  if (!bytes) return kFileFailed;
  *bytes = size();
  return kFileOk;
}

uint64_t CBaseTrackPFile::size() const {
  return std::max<int64_t>(int64_t{last_block_} - first_block_ + 1, 0) * GetBlockSize();
}

}  // namespace vorx
