// Reads what a file-system driver presents.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/module.h"
#include "vorx/file_system.h"
#include "vorx/helpers.h"

namespace vorx::test {

// Paths and contents. The path of a folder ends in '/'.
using FileMap = std::map<std::string, std::string>;

// A driver made by its module's exported factory, with its first volume.
class MountedDriver {
 public:
  MountedDriver(std::u16string_view module, IVorxFileSystemBlockAccess& access, int32_t track = 0);

  explicit operator bool() const { return volume != nullptr; }

  platform::Module module;
  VorxPtr<IVorxMediumDriver> driver;  // null when the track does not hold the file system
  VorxPtr<IVorxFileSystemVolume> volume;
};

// `path` is UTF-8 with '/'; the empty one is the root. Null when there is no such entry.
VorxPtr<IVorxFileSystemEntry> FindEntry(IVorxFileSystemVolume& volume, std::string_view path);

// Up to `count` bytes from `offset` on; nothing when opening, seeking or reading fails.
std::optional<std::string> ReadEntry(IVorxFileSystemEntry& file, uint64_t offset = 0,
                                     size_t count = 64 << 20);

// Every file and folder; nothing when one of them cannot be read.
std::optional<FileMap> ReadTree(IVorxFileSystemVolume& volume);

}  // namespace vorx::test
