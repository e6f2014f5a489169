#include "platform/volume.h"

#include <windows.h>

#include <iterator>
#include <string>

#include "platform/file_system.h"
#include "platform/win32/native_path.h"

namespace vorx::platform {
namespace {

// Safe on a file system that nothing is known about.
constexpr uint64_t kCautiousMaxFileSize = INT32_MAX;

// Where the path's volume is mounted, ending in a backslash; empty when that cannot be told.
std::wstring VolumeRoot(std::u16string_view path) {
  const std::wstring name = NativePath(path.empty() ? u"." : path);
  std::wstring root(name.size() + MAX_PATH, L'\0');
  if (!GetVolumePathNameW(name.c_str(), root.data(), static_cast<DWORD>(root.size()))) return {};
  return root.c_str();
}

SystemError QueryGeometry(std::u16string_view path, VolumeSpace* space) {
  const std::wstring root = VolumeRoot(path);
  if (root.empty()) return kErrorPathNotFound;
  DWORD sectors_per_cluster, bytes_per_sector, free_clusters, total_clusters;
  if (!GetDiskFreeSpaceW(root.c_str(), &sectors_per_cluster, &bytes_per_sector, &free_clusters,
                         &total_clusters)) {
    return LastSystemError();
  }
  space->sectors_per_cluster = sectors_per_cluster;
  space->bytes_per_sector = bytes_per_sector;
  return kSuccess;
}

}  // namespace

SystemError QueryVolumeSpace(std::u16string_view folder, VolumeSpace* space) {
  std::wstring name = NativePath(folder);
  if (name.empty()) return kErrorPathNotFound;
  if (!IsHostSeparator(name.back())) name += kPathSeparator;  // a share's root needs it
  ULARGE_INTEGER available, total, free;
  if (!GetDiskFreeSpaceExW(name.c_str(), &available, &total, &free)) return LastSystemError();
  *space = {available.QuadPart, total.QuadPart, free.QuadPart};
  return QueryGeometry(folder, space);
}

SystemError QuerySectorSize(std::u16string_view path, uint32_t* size) {
  VolumeSpace space;
  const SystemError error = QueryGeometry(path, &space);
  *size = space.bytes_per_sector;
  return error;
}

std::optional<uint64_t> QueryMaxFileSize(std::u16string_view path) {
  const std::wstring root = VolumeRoot(path);
  wchar_t system[MAX_PATH + 1];
  if (root.empty() || !GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr,
                                             system, std::size(system))) {
    return std::nullopt;
  }
  if (lstrcmpiW(system, L"NTFS") == 0) return kUnlimitedFileSize;
  return lstrcmpiW(system, L"FAT32") == 0 ? kFat32MaxFileSize : kCautiousMaxFileSize;
}

DriveType QueryDriveType(std::u16string_view path) {
  const bool has_drive = path.size() >= 2 && path[1] == u':';
  const std::wstring root =
      has_drive ? std::wstring{static_cast<wchar_t>(path[0]), L':', L'\\'} : VolumeRoot(path);
  return static_cast<DriveType>(GetDriveTypeW(root.c_str()));
}

}  // namespace vorx::platform

namespace vorx::platform {

std::u16string QueryVolumeRoot(std::u16string_view path) {
  const std::wstring root = VolumeRoot(path);
  return {root.begin(), root.end()};
}

}  // namespace vorx::platform
