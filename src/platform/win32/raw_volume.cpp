#include "platform/raw_volume.h"

#include <windows.h>
// After windows.h, which it needs.
#include <winioctl.h>

#include "platform/win32/native_path.h"
#include "platform/win32/wide_text.h"

namespace vorx::platform {
namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool Control(HANDLE volume, DWORD code, void* answer = nullptr, DWORD size = 0) {
  DWORD returned = 0;
  return DeviceIoControl(volume, code, nullptr, 0, answer, size, &returned, nullptr);
}

// A floppy has no partition, and a file has no geometry either.
bool QuerySize(HANDLE volume, uint64_t* size, uint32_t* sector_size) {
  if (PARTITION_INFORMATION info;
      Control(volume, IOCTL_DISK_GET_PARTITION_INFO, &info, sizeof info)) {
    *size = info.PartitionLength.QuadPart;
  } else if (PARTITION_INFORMATION_EX gpt;
             Control(volume, IOCTL_DISK_GET_PARTITION_INFO_EX, &gpt, sizeof gpt)) {
    *size = gpt.PartitionLength.QuadPart;
  } else if (DISK_GEOMETRY disk;
             Control(volume, IOCTL_DISK_GET_DRIVE_GEOMETRY, &disk, sizeof disk)) {
    *sector_size = disk.BytesPerSector;
    *size = disk.Cylinders.QuadPart * disk.TracksPerCylinder * disk.SectorsPerTrack *
            disk.BytesPerSector;
  } else if (LARGE_INTEGER length; GetFileSizeEx(volume, &length)) {
    *size = length.QuadPart;
  } else {
    return false;
  }
  return true;
}

}  // namespace

SystemError FindVolumeDevice(int drive_index, VolumeDevice* device) {
  const std::u16string drive = {static_cast<char16_t>(u'A' + drive_index), u':'};
  DWORD sectors_per_cluster, sector_size, free_clusters, clusters;
  if (!GetDiskFreeSpaceW(AsWide(drive + u'\\'), &sectors_per_cluster, &sector_size, &free_clusters,
                         &clusters))
    return LastSystemError();
  *device = {u"\\\\.\\" + drive, static_cast<uint32_t>(sector_size)};
  return kSuccess;
}

SystemError RawVolume::Open(const VolumeDevice& device) {
  Close();
  const HANDLE volume = CreateFileW(AsWide(device.path), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (volume == INVALID_HANDLE_VALUE) return LastSystemError();
  handle_ = reinterpret_cast<intptr_t>(volume);
  sector_size_ = device.sector_size;
  const SystemError error = ErrorOf(QuerySize(volume, &size_, &sector_size_));
  if (error != kSuccess) Close();
  return error;
}

SystemError RawVolume::OpenToLock(int drive_index) {
  Close();
  const std::u16string path =
      u"\\\\.\\" + std::u16string{static_cast<char16_t>(u'A' + drive_index), u':'};
  const HANDLE volume = CreateFileW(AsWide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (volume == INVALID_HANDLE_VALUE) return LastSystemError();
  handle_ = reinterpret_cast<intptr_t>(volume);
  size_ = 0;
  sector_size_ = 0;
  return kSuccess;
}

void RawVolume::Close() {
  if (is_open()) CloseHandle(AsHandle(handle_));
  handle_ = kNoHandle;
}

SystemError RawVolume::Lock() { return ErrorOf(Control(AsHandle(handle_), FSCTL_LOCK_VOLUME)); }

SystemError RawVolume::Unlock() { return ErrorOf(Control(AsHandle(handle_), FSCTL_UNLOCK_VOLUME)); }

SystemError RawVolume::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* read) const {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD moved = 0;
  const SystemError error = ErrorOf(ReadFile(AsHandle(handle_), buffer, count, &moved, &position));
  *read = moved;
  return error == kErrorEndOfFile ? kSuccess : error;
}

}  // namespace vorx::platform
