#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "fsaccess/blockaccess/blocks.h"
#include "fsaccess/blockaccess/pseudo_overwrite/open_track.h"

namespace vorx {

// The recorded blocks that have new contents in the cache. Each of their clusters will cost a
// fresh one. Ranges are from `first` below `last`.
class RewrittenClusters {
 public:
  void Add(uint64_t first, uint64_t last) {
    if (first >= last) return;
    for (uint64_t at = AlignDown(first, kClusterBlocks); at < last; at += kClusterBlocks) {
      masks_[at] |= MaskOf(at, first, last);
    }
  }

  // Answers the clusters in which no rewritten block is left.
  std::vector<uint64_t> Remove(uint64_t first, uint64_t last) {
    std::vector<uint64_t> emptied;
    auto cluster = masks_.lower_bound(AlignDown(first, kClusterBlocks));
    while (first < last && cluster != masks_.end() && cluster->first < last) {
      cluster->second &= ~MaskOf(cluster->first, first, last);
      if (cluster->second == 0) emptied.push_back(cluster->first);
      cluster = cluster->second == 0 ? masks_.erase(cluster) : std::next(cluster);
    }
    return emptied;
  }

  uint64_t size() const { return masks_.size(); }
  void Clear() { masks_.clear(); }

 private:
  static uint32_t MaskOf(uint64_t cluster, uint64_t first, uint64_t last) {
    const auto below = [cluster](uint64_t block) {
      return (uint64_t{1} << (std::clamp(block, cluster, cluster + kClusterBlocks) - cluster)) - 1;
    };
    return static_cast<uint32_t>(below(last) & ~below(first));
  }

  std::map<uint64_t, uint32_t> masks_;  // a bit for each block, by the cluster's first block
};

}  // namespace vorx
