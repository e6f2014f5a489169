// The volume that holds a path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace vorx::platform {

struct VolumeSpace {
  uint64_t available_bytes = 0;  // to this user
  uint64_t total_bytes = 0;
  uint64_t free_bytes = 0;
  uint32_t bytes_per_sector = 0;
  uint32_t sectors_per_cluster = 0;
};

// Windows' DRIVE_ codes.
enum class DriveType : uint32_t {
  Unknown = 0,
  NoRoot = 1,
  Removable = 2,
  Fixed = 3,
  Remote = 4,
  Optical = 5,
  RamDisk = 6,
};

inline constexpr uint64_t kUnlimitedFileSize = INT64_MAX;
inline constexpr uint64_t kFat32MaxFileSize = UINT32_MAX;

// `folder` must exist.
SystemError QueryVolumeSpace(std::u16string_view folder, VolumeSpace* space);

// For the following the path need not exist: its nearest existing folder counts.

// The unit of unbuffered transfers, a power of two.
SystemError QuerySectorSize(std::u16string_view path, uint32_t* size);
// The largest file that the volume accepts; none when the volume cannot be read.
std::optional<uint64_t> QueryMaxFileSize(std::u16string_view path);
DriveType QueryDriveType(std::u16string_view path);
// The folder at which the volume is mounted, ending in a separator ("D:\" or "/media/usb/");
// empty when that cannot be told.
std::u16string QueryVolumeRoot(std::u16string_view path);

}  // namespace vorx::platform
