// El Torito: the boot record among the volume descriptors, and the entries of the boot catalog that
// it points at.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx::iso9660 {

inline constexpr size_t kBootEntrySize = 32;
// The validation entry and the initial entry.
inline constexpr size_t kBootCatalogSize = 2 * kBootEntrySize;

using BootEntryBytes = std::span<uint8_t, kBootEntrySize>;

// The first entry of a catalog, which says for which system it was made (El Torito 2.1).
struct ValidationEntry {
  static constexpr size_t kIdTextSize = 24;

  uint8_t platform = 0;
  std::string id_text;  // without the zeros that fill the field; Write() cuts what is too long

  // Nothing unless header, key and checksum are right.
  static std::optional<ValidationEntry> Parse(ByteView entry);
  // Fills all the entry's bytes, the checksum with them.
  void Write(BootEntryBytes out) const;
};

// The initial or default entry (El Torito 2.2), and an entry of a further section (2.4), which
// shares its fields.
struct SectionEntry {
  static constexpr uint8_t kHardDiskEmulation = 4;

  bool bootable = false;
  uint8_t media_type = 0;  // the emulation
  uint16_t load_segment = 0;
  uint8_t system_type = 0;    // with hard-disk emulation, the image's partition type
  uint16_t sector_count = 0;  // of 512 bytes, which the firmware loads
  uint32_t image_block = 0;
  uint8_t selection_criteria = 0;  // none in the initial entry

  // Nothing unless the entry says whether it is bootable.
  static std::optional<SectionEntry> Parse(ByteView entry);
  // Fills all the entry's bytes.
  void Write(BootEntryBytes out) const;
};

// The catalog as the engine writes it: one image, which every system boots.
struct BootCatalog {
  ValidationEntry validation;
  SectionEntry initial;

  // Nothing unless both entries parse.
  static std::optional<BootCatalog> Parse(ByteView bytes);
  std::array<uint8_t, kBootCatalogSize> Write() const;
};

// The volume descriptor that announces El Torito (2.0).
struct BootRecord {
  uint32_t catalog_block = 0;

  // Nothing for other descriptors.
  static std::optional<BootRecord> Parse(ByteView sector);
  std::vector<uint8_t> Write() const;
};

std::vector<uint8_t> MakeBootRecord(uint32_t catalog_block);

// The System Indicator of the one partition that an emulated hard disk holds (El Torito 2.2), read
// from the partition table of the master boot record that begins `image`. Nothing when there is
// no such record or its first entry is unused.
std::optional<uint8_t> HardDiskPartitionType(ByteView image);

// `entries` with the initial entry pointing at the boot image. The validation entry is kept as it
// is, and an initial entry that does not parse is written as one that does not boot. With
// hard-disk emulation the entry takes the partition type of `image_start`, the image's first
// sector.
std::vector<uint8_t> MakeBootCatalog(ByteView entries, uint32_t image_block, ByteView image_start);

}  // namespace vorx::iso9660
