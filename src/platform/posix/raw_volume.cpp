#include "platform/raw_volume.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/native_path.h"
#include "platform/system_drives.h"
#include "platform/unicode.h"

namespace vorx::platform {

SystemError FindVolumeDevice(int drive_index, VolumeDevice* device) {
  for (const OpticalDrive& drive : ListSystemDrives()) {
    if (drive.letter != 'A' + drive_index) continue;
    device->path = FromUtf8("/dev/sr" + std::to_string(drive.number));
    return kSuccess;
  }
  return kErrorPathNotFound;
}

SystemError RawVolume::Open(const VolumeDevice& device) {
  Close();
  const std::string path = NativePath(device.path);
  handle_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (!is_open()) return LastPathError(path);
  const off_t end = lseek(handle_, 0, SEEK_END);
  if (end < 0) {
    const SystemError error = LastSystemError();
    Close();
    return error;
  }
  size_ = end;
  int sector_size = 0;
  sector_size_ = ioctl(handle_, BLKSSZGET, &sector_size) == 0 ? sector_size : device.sector_size;
  return kSuccess;
}

SystemError RawVolume::OpenToLock(int drive_index) {
  VolumeDevice device;
  const SystemError error = FindVolumeDevice(drive_index, &device);
  return error == kSuccess ? Open(device) : error;
}

void RawVolume::Close() {
  if (is_open()) close(handle_);
  handle_ = kNoHandle;
}

SystemError RawVolume::Lock() {
  if (flock(handle_, LOCK_EX | LOCK_NB) == 0) return kSuccess;
  return errno == EWOULDBLOCK ? kErrorAccessDenied : LastSystemError();
}

SystemError RawVolume::Unlock() {
  return flock(handle_, LOCK_UN) == 0 ? kSuccess : LastSystemError();
}

SystemError RawVolume::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* read) const {
  for (*read = 0; *read < count;) {
    const ssize_t moved =
        pread(handle_, static_cast<char*>(buffer) + *read, count - *read, offset + *read);
    if (moved == 0) break;
    if (moved < 0 && errno != EINTR) return LastSystemError();
    if (moved > 0) *read += moved;
  }
  return kSuccess;
}

}  // namespace vorx::platform
