#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "formats/fat/boot_sector.h"
#include "modules/fsdriver/medium.h"

namespace vorx::fat {

using ClusterChain = std::vector<uint32_t>;

// The file allocation table of a volume, read as it is needed. Changes stay in memory until
// Commit(). The medium and the boot sector outlive the object.
class AllocationTable {
 public:
  AllocationTable(const fsdriver::Medium& medium, const BootSector& boot)
      : medium_(medium), boot_(boot) {}

  // The chain from `first`, which is 0 for an empty one, up to its end or to `most` clusters.
  // Nothing when it is broken or runs in a circle.
  std::optional<ClusterChain> Follow(uint32_t first, uint64_t most = UINT64_MAX);

  // Appends `count` free clusters. On failure every change since the last Commit() is forgotten.
  bool Extend(ClusterChain& chain, uint64_t count);
  // `chain` comes from Follow().
  void Release(const ClusterChain& chain);

  // Writes the changes to every copy of the table.
  bool Commit();
  void Discard();

 private:
  struct Page {
    std::vector<uint8_t> bytes;
    bool changed = false;
  };

  Page* PageAt(uint32_t offset);
  std::optional<uint32_t> Get(uint32_t cluster);
  void Set(uint32_t cluster, uint32_t value);
  std::optional<uint32_t> FindFreeCluster();
  uint64_t AddressOf(uint32_t table, uint32_t offset) const;
  bool WritePage(uint32_t offset, const Page& page);
  bool UpdateFreeCount();

  const fsdriver::Medium& medium_;
  const BootSector& boot_;
  std::map<uint32_t, Page> pages_;  // by offset in the table
  uint32_t lowest_free_ = kFirstCluster;
  int64_t freed_ = 0;  // clusters since the last Commit(), less those taken
};

}  // namespace vorx::fat
