// The volume descriptor set (ECMA-119 8), with Joliet's and ISO 9660:1999's descriptors.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/iso9660/directory_record.h"

namespace vorx::iso9660 {

// Blocks from the start of a session to its first descriptor.
inline constexpr uint32_t kSystemAreaBlocks = 16;

enum class DescriptorType : uint8_t {
  BootRecord = 0,
  Primary = 1,
  Supplementary = 2,
  Terminator = 255,
};

enum class HierarchyKind { Primary, Joliet, Enhanced };

// A sector that holds only the header that all descriptors share.
std::vector<uint8_t> MakeDescriptor(DescriptorType type);
// Nothing when the sector is no descriptor.
std::optional<DescriptorType> GetDescriptorType(ByteView sector);

// The descriptor of one directory hierarchy.
struct VolumeDescriptor {
  enum Text {
    kVolumeName,
    kSystem,
    kVolumeSet,
    kPublisher,
    kPreparer,
    kApplication,
    kCopyrightFile,
    kAbstractFile,
    kBibliographicFile,
    kTextCount
  };
  enum Date { kCreated, kModified, kExpires, kEffective, kDateCount };

  HierarchyKind kind = HierarchyKind::Primary;
  // As recorded (big-endian for Joliet), without the filling spaces. Write() cuts what is too long.
  std::array<std::string, kTextCount> texts;
  std::array<std::optional<CPortableTime>, kDateCount> dates;
  uint32_t volume_blocks = 0;
  uint16_t block_size = kSectorSize;
  uint32_t path_table_size = 0;
  uint32_t little_endian_path_table = 0;
  uint32_t big_endian_path_table = 0;
  DirectoryRecord root;  // without identifier and system use
  bool is_xa = false;

  // Nothing for other descriptors, unknown character sets and damage.
  static std::optional<VolumeDescriptor> Parse(ByteView sector);
  std::vector<uint8_t> Write() const;
};

}  // namespace vorx::iso9660
