/*
 * Keeps one entry per locked drive letter, so locking a letter twice still needs only one unlock.
 */
#include "imagecopy/backup/volume_locker.h"

#include <algorithm>

namespace vorx {

CVolumeLocker::~CVolumeLocker() {
  while (!locks_.empty()) Unlock(locks_.back().letter);
}

std::vector<CVolumeLocker::VolumeLock>::const_iterator CVolumeLocker::Find(int32_t letter) const {
  return std::ranges::find(locks_, letter, &VolumeLock::letter);
}

bool CVolumeLocker::Lock(int32_t letter) {
  if (letter < 0) return false;
  if (IsLocked(letter)) return true;
  auto volume = std::make_unique<platform::RawVolume>();
  // An entry is made only after both steps succeed; otherwise the volume object is destroyed on
  // return and the list stays unchanged.
  if (volume->OpenToLock(letter) != platform::kSuccess || volume->Lock() != platform::kSuccess) {
    return false;
  }
  locks_.push_back({letter, std::move(volume)});
  return true;
}

bool CVolumeLocker::Unlock(int32_t letter) {
  const auto found = Find(letter);
  if (found == locks_.end()) return false;
  found->volume->Unlock();  // closing the volume would end it too
  locks_.erase(found);
  return true;
}

}  // namespace vorx
