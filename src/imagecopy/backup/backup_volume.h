// What the discs of a sector backup say of themselves in their volume descriptors, and where both
// kinds of backup have their boot image loaded.
#pragma once

#include <cstdint>

#include "contracts/compilation/data_compilation.h"
#include "platform/unicode.h"

namespace vorx::backup_volume {

inline constexpr char kVolumeName[] = "BACKUPCD";
inline constexpr char kSystemName[] = "PC";
inline constexpr char kApplicationName[] = "VORX_DISC_WRITER";
inline constexpr uint16_t kBootLoadSegment = 0x07C0;

// The primary descriptor's texts; the caller sets the times.
inline VolumeDescriptorInfo PrimaryDescriptor() {
  VolumeDescriptorInfo info;
  info.texts.volume = kVolumeName;
  info.texts.system = kSystemName;
  info.texts.application = kApplicationName;
  return info;
}

// Joliet's, with the same texts.
inline SupplementaryDescriptorInfo JolietDescriptor() {
  SupplementaryDescriptorInfo info;
  info.joliet = true;
  info.texts.volume = FromUtf8(kVolumeName);
  info.texts.system = FromUtf8(kSystemName);
  info.texts.application = FromUtf8(kApplicationName);
  return info;
}

}  // namespace vorx::backup_volume
