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
  VolumePartition = 3,
  Terminator = 255,
};

enum class HierarchyKind { Primary, Joliet, Enhanced };

// A sector that holds only the header that all descriptors share.
std::vector<uint8_t> MakeDescriptor(DescriptorType type);
// Nothing when the sector is no descriptor.
std::optional<DescriptorType> GetDescriptorType(ByteView sector);
// Whether the type field says that the set ends here, whether or not the rest is a descriptor. A
// search for one descriptor may stop there.
bool HasTerminatorType(ByteView sector);
// Nothing when the sector describes no directory hierarchy, or one in an unknown character set.
std::optional<HierarchyKind> GetHierarchyKind(ByteView sector);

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

// A primary or supplementary descriptor exactly as recorded, for showing it: texts keep their
// filling and dates their digits. Its views point into the parsed sector.
struct RecordedDescriptor {
  DescriptorType type = DescriptorType::Primary;
  uint8_t version = 0;
  std::array<std::string_view, VolumeDescriptor::kTextCount> texts;
  std::array<RecordedLongTime, VolumeDescriptor::kDateCount> dates;
  uint32_t volume_blocks = 0;
  uint16_t volume_set_size = 0;
  uint16_t volume_number = 0;
  uint16_t block_size = 0;
  uint32_t path_table_size = 0;
  // The occurrence that must be there, then the optional one.
  std::array<uint32_t, 2> little_endian_path_tables{};
  std::array<uint32_t, 2> big_endian_path_tables{};
  uint8_t structure_version = 0;

  // Nothing when the sector is no descriptor. Nothing else is checked.
  static std::optional<RecordedDescriptor> Parse(ByteView sector);
};

}  // namespace vorx::iso9660
