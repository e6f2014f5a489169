// FAT directories: 32-byte slots, one for each entry and more before it for a long name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytes/byte_view.h"
#include "foundation/time/portable_time.h"

namespace vorx::fat {

inline constexpr uint32_t kSlotSize = 32;
inline constexpr uint32_t kMostSlots = 65536;
inline constexpr size_t kShortNameSize = 11;
inline constexpr size_t kShortStemSize = 8;
inline constexpr size_t kLongestName = 255;
inline constexpr std::string_view kSelfName = ".          ";
inline constexpr std::string_view kParentName = "..         ";

// Values of a slot's first byte.
inline constexpr uint8_t kEndOfDirectory = 0x00;
inline constexpr uint8_t kDeletedSlot = 0xE5;

struct DirectoryEntry {
  static constexpr uint8_t kHidden = 0x02;
  static constexpr uint8_t kLabel = 0x08;
  static constexpr uint8_t kDirectory = 0x10;
  static constexpr uint8_t kArchive = 0x20;

  std::string short_name;    // stem and extension, each filled with spaces
  std::u16string long_name;  // empty when the short one says it all
  uint8_t case_flags = 0;    // parts of the short name that are shown in lower case
  uint8_t attributes = 0;
  uint32_t first_cluster = 0;
  uint32_t size = 0;
  // Recorded in local time, within 1980 to 2107; the last one only as a date.
  std::optional<CPortableTime> created, modified, accessed;

  bool is_directory() const { return attributes & kDirectory; }
  bool is_label() const { return attributes & kLabel; }
  bool is_dot() const { return short_name == kSelfName || short_name == kParentName; }
  std::u16string ShortNameText() const;  // "NAME.EXT"
  std::u16string Name() const { return long_name.empty() ? ShortNameText() : long_name; }

  uint32_t SlotCount() const;
  void AppendTo(std::vector<uint8_t>& directory) const;
};

// The entries "." and ".." that begin the directory of `folder`. The root counts as cluster 0.
std::vector<uint8_t> MakeDotEntries(DirectoryEntry folder, uint32_t parent_cluster);

struct ListedEntry : DirectoryEntry {
  uint32_t first_slot = 0;
  uint32_t last_slot = 0;  // the one with the short name
};

// The entries in use, dots and label included. Long names that are damaged or belong to another
// entry are ignored. Only FAT32 has a high half of the first cluster.
std::vector<ListedEntry> ParseDirectory(ByteView directory, bool is_fat32);

std::string TrimSpaces(std::string_view text);

}  // namespace vorx::fat
