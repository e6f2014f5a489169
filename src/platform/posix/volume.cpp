#include "platform/volume.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/posix/native_path.h"
#include "platform/unicode.h"

namespace vorx::platform {
namespace {

constexpr uint32_t kLogicalSectorSize = 512;
// Satisfies direct access on every common device.
constexpr uint32_t kDirectAccessUnit = 4096;

std::optional<struct statfs> NearestVolume(std::u16string_view path) {
  struct statfs volume;
  std::string name = NativePath(path);
  while (statfs(name.c_str(), &volume) != 0) {
    if (name == "/" || name == ".") return std::nullopt;
    name = ParentOf(name);
  }
  return volume;
}

}  // namespace

SystemError QueryVolumeSpace(std::u16string_view folder, VolumeSpace* space) {
  const std::string name = NativePath(folder);
  struct statfs volume;
  if (statfs(name.c_str(), &volume) != 0) return LastPathError(name);
  const auto block = static_cast<uint32_t>(volume.f_frsize ? volume.f_frsize : volume.f_bsize);
  *space = {
      .available_bytes = uint64_t{volume.f_bavail} * block,
      .total_bytes = uint64_t{volume.f_blocks} * block,
      .free_bytes = uint64_t{volume.f_bfree} * block,
      .bytes_per_sector = kLogicalSectorSize,
      .sectors_per_cluster = std::max(1u, block / kLogicalSectorSize),
  };
  return kSuccess;
}

SystemError QuerySectorSize(std::u16string_view, uint32_t* size) {
  *size = kDirectAccessUnit;
  return kSuccess;
}

std::optional<uint64_t> QueryMaxFileSize(std::u16string_view path) {
  const auto volume = NearestVolume(path);
  if (!volume) return std::nullopt;
  return volume->f_type == MSDOS_SUPER_MAGIC ? kFat32MaxFileSize : kUnlimitedFileSize;
}

DriveType QueryDriveType(std::u16string_view path) {
  const auto volume = NearestVolume(path);
  if (!volume) return DriveType::NoRoot;
  switch (volume->f_type) {
    case ISOFS_SUPER_MAGIC:
    case UDF_SUPER_MAGIC: return DriveType::Optical;
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC: return DriveType::Remote;
    case TMPFS_MAGIC:
    case RAMFS_MAGIC: return DriveType::RamDisk;
    default: return DriveType::Fixed;
  }
}

}  // namespace vorx::platform

namespace vorx::platform {

std::u16string QueryVolumeRoot(std::u16string_view path) {
  std::string name = NativePath(path);
  char* resolved = nullptr;
  while (!(resolved = realpath(name.c_str(), nullptr))) {
    if (name == "/" || name == ".") return {};
    name = ParentOf(name);  // the path need not exist yet
  }
  std::string folder = resolved;
  std::free(resolved);
  struct stat facts;
  if (stat(folder.c_str(), &facts) != 0) return {};
  for (std::string parent = ParentOf(folder); folder != "/"; parent = ParentOf(folder)) {
    struct stat above;
    if (stat(parent.c_str(), &above) != 0 || above.st_dev != facts.st_dev) break;
    folder = parent;
  }
  if (!folder.ends_with('/')) folder += '/';
  return FromUtf8(folder);
}

}  // namespace vorx::platform
