// What a compilation's settings mean for the names of its items.
#pragma once

#include <cstdint>

namespace vorx {

// The names that an item has. A compilation's name mode is one of these, too.
enum class NameKind : uint32_t {
  Own = 0,        // as the caller gave it
  IsoLevel1 = 1,  // 8.3
  IsoLevel2 = 2,  // 31 characters
  Long = 3,       // Joliet, ISO 9660:1999 or UDF
};

// The repertoire of level-1 and level-2 names.
enum class CharacterSet : uint32_t {
  Iso9660 = 0,
  Ascii = 1,
  Dos = 2,
  Multibyte = 3,
};

struct NamingRules {
  CharacterSet character_set = CharacterSet::Iso9660;
  NameKind name_mode = NameKind::Long;       // the names that the user sees and edits
  NameKind iso_level = NameKind::IsoLevel1;  // the names of the primary ISO 9660 directories
  bool any_characters = false;               // names are taken as they are
  bool allow_semicolon = false;              // in long names
  bool restricted_long_names = false;        // video content: players know few characters
};

// Name lengths, in UTF-16 code units.
inline constexpr uint32_t kIsoLevel1StemLimit = 8;
inline constexpr uint32_t kIsoLevel2NameLimit = 31;
inline constexpr uint32_t kExtensionLimit = 3;
inline constexpr uint32_t kIsoVolumeNameLimit = 32;
inline constexpr uint32_t kJolietNameLimit = 64;
inline constexpr uint32_t kLongJolietNameLimit = 101;
inline constexpr uint32_t kJolietVolumeNameLimit = 16;
inline constexpr uint32_t kIso1999NameLimit = 207;
inline constexpr uint32_t kUdfNarrowNameLimit = 254;  // every character fits in a byte
inline constexpr uint32_t kUdfWideNameLimit = 127;
inline constexpr uint32_t kUdfVolumeNameLimit = 15;

}  // namespace vorx
