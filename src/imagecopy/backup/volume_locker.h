// Keeps other programs from changing the volumes of a disk while it is read block by block.
#pragma once

#include <memory>
#include <vector>

#include "platform/raw_volume.h"

namespace vorx {

// Drive letters are numbers, 0 for A. Used on one thread.
class CVolumeLocker {
 public:
  CVolumeLocker() = default;
  // Unlocks what is still locked, the latest first.
  ~CVolumeLocker();
  CVolumeLocker(const CVolumeLocker&) = delete;
  CVolumeLocker& operator=(const CVolumeLocker&) = delete;

  // True when the volume is locked, now or before.
  bool Lock(int32_t letter);
  // True when a lock was let go.
  bool Unlock(int32_t letter);
  bool IsLocked(int32_t letter) const { return Find(letter) != locks_.end(); }

 private:
  struct VolumeLock {
    int32_t letter;
    std::unique_ptr<platform::RawVolume> volume;  // open while it is locked
  };

  std::vector<VolumeLock>::const_iterator Find(int32_t letter) const;

  std::vector<VolumeLock> locks_;  // in the order of locking
};

}  // namespace vorx
