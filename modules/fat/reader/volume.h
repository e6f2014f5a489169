// What reading and changing a FAT volume have in common.
#pragma once

#include <optional>
#include <vector>

#include "formats/fat/directory.h"
#include "modules/fat/reader/allocation_table.h"
#include "modules/fsdriver/file_system.h"

namespace vorx::fat {

struct FatNode : fsdriver::Node {
  ListedEntry entry;  // of the root: a directory at cluster 0
};

// A directory as it is on the medium.
struct StoredDirectory {
  ClusterChain chain;  // empty for the root of FAT12 and FAT16, which cannot grow
  std::vector<fsdriver::Extent> extents;
  std::vector<uint8_t> bytes;
};

class Volume {
 public:
  Volume(const fsdriver::Medium& medium, BootSector boot)
      : medium_(medium), boot_(std::move(boot)), table_(medium_, boot_) {}
  Volume(const Volume&) = delete;

  const fsdriver::Medium& medium() const { return medium_; }
  const BootSector& boot() const { return boot_; }
  AllocationTable& table() { return table_; }

  uint64_t ClustersFor(uint64_t bytes) const;
  std::vector<fsdriver::Extent> ExtentsOf(const ClusterChain& chain) const;

  // `first_cluster` is 0 for the root.
  std::optional<StoredDirectory> LoadDirectory(uint32_t first_cluster);
  std::vector<ListedEntry> List(const StoredDirectory& directory) const;

  // Sets the node's entry and all that follows from it.
  void Describe(FatNode& node, ListedEntry entry) const;

 private:
  uint64_t AddressOf(uint32_t cluster) const;

  const fsdriver::Medium& medium_;
  BootSector boot_;
  AllocationTable table_;
};

}  // namespace vorx::fat
