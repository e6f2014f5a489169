// The rules for the long and the short names of FAT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "formats/fat/directory.h"

namespace vorx::fat {

// Replaces what a long name cannot hold and cuts it to length. A valid name stays as it is.
std::u16string MakeValidName(std::u16string_view name);
// Whether MakeValidName() leaves the name as it is.
bool IsValidName(std::u16string_view name);

// A volume label of at most 11 characters, without filling spaces.
std::string MakeLabel(std::u16string_view name);

// The names in use in one directory. Long and short names share one space, without regard to case.
class DirectoryNames {
 public:
  // False when the name is taken.
  bool Claim(std::u16string_view name);
  // Claims the valid name `name`, or else one like "name (2).ext".
  std::u16string ClaimSimilar(std::u16string_view name);
  // Gives `entry` a claimed name, and a short name that nothing claimed so far conflicts with.
  void Assign(std::u16string_view name, DirectoryEntry& entry);
  // Makes room for the names of that many entries, long and short.
  void Reserve(size_t entries) { taken_.reserve(2 * entries); }

 private:
  void AssignNumberedShortName(const std::string& stem, const std::string& extension,
                               DirectoryEntry& entry);

  std::unordered_set<std::u16string> taken_;
  // The last numbers tried, so that many similar names take linear time.
  std::unordered_map<std::u16string, uint32_t> long_numbers_;
  std::unordered_map<std::string, uint32_t> short_numbers_;
};

}  // namespace vorx::fat
