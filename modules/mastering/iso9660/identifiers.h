// Turns the names that a compilation gave its items into the identifiers of a directory.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "modules/mastering/iso9660/hierarchy.h"

namespace vorx::iso9660 {

// One entry for each child. The compilation's names are kept wherever they fit a record and differ
// from their siblings'; the others are cut and numbered, so that no file hides another.
std::vector<Entry> NameEntries(const mastering::SourceNode& folder,
                               const HierarchyOptions& options);

void SortEntries(std::vector<Entry>& entries, HierarchyKind kind);

// The identifiers in use in one directory, as recorded bytes.
class UniqueIdentifiers {
 public:
  UniqueIdentifiers(HierarchyKind kind, size_t longest) : kind_(kind), longest_(longest) {}

  // False when it is empty, reserved or longer than the limit.
  bool IsUsable(std::string_view identifier) const;
  // False when it is taken or not usable.
  bool Claim(const std::string& identifier);
  // Claims it as it is, or else cut and with a number before its extension.
  std::string ClaimSimilar(const std::string& identifier);

 private:
  std::string Encode(std::string_view ascii) const;
  size_t CutPoint(std::string_view text, size_t most) const;

  HierarchyKind kind_;
  size_t longest_;
  std::unordered_set<std::string> taken_;
  uint32_t last_number_ = 0;
};

}  // namespace vorx::iso9660
