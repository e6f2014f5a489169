// The sectors of a volume, past its file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system_error.h"

namespace vorx::platform {

struct VolumeDevice {
  std::u16string path;
  uint32_t sector_size = 512;  // until an open tells better
};

// The device of a drive letter; 0 is A. On Linux only optical drives have letters.
SystemError FindVolumeDevice(int drive_index, VolumeDevice* device);

class RawVolume {
 public:
  RawVolume() = default;
  ~RawVolume() { Close(); }
  RawVolume(const RawVolume&) = delete;
  RawVolume& operator=(const RawVolume&) = delete;

  // Closes the volume that was open. The device may also be an ordinary file.
  SystemError Open(const VolumeDevice& device);
  // The volume of a drive letter, only to lock it: for reading alone and whatever its file system,
  // so neither its size nor its sectors are known.
  SystemError OpenToLock(int drive_index);
  // Ends the lock too.
  void Close();
  bool is_open() const { return handle_ != kNoHandle; }

  // In bytes.
  uint64_t size() const { return size_; }
  uint32_t sector_size() const { return sector_size_; }

  // Keeps other programs from writing. On Linux that binds only those that ask for the lock too.
  SystemError Lock();
  SystemError Unlock();
  // Whole sectors. Fewer bytes than `count` come only at the end.
  SystemError ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* read) const;

 private:
  static constexpr intptr_t kNoHandle = -1;

  intptr_t handle_ = kNoHandle;
  uint64_t size_ = 0;
  uint32_t sector_size_ = 0;
};

}  // namespace vorx::platform
