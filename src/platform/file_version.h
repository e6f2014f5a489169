// The version resources of programs and libraries.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/module.h"

namespace vorx::platform {

// The most significant part first.
using FileVersion = std::array<uint16_t, 4>;

// All zeros for a file without a version, which on Linux is every file.
FileVersion GetFileVersion(const std::u16string& path);

inline FileVersion GetModuleVersion(const Module& module) {
  return GetFileVersion(module.GetPath());
}

// Loads nothing unless the file's version lies in the range, ends included.
inline Module LoadLibraryInVersionRange(const std::u16string& path, FileVersion lowest,
                                        FileVersion highest) {
  const FileVersion version = GetFileVersion(path);
  return version >= lowest && version <= highest ? Module::LoadFromPath(path) : Module();
}

}  // namespace vorx::platform
