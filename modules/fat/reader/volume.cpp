/*
 * Translates between clusters, byte addresses and directory data for both reading and editing.
 * LoadDirectory follows a chain, merges it into extents and reads them into one buffer; List
 * parses that buffer, and Describe fills a node from one of the entries.
 */
#include "modules/fat/reader/volume.h"

namespace vorx::fat {

// Rounds up: with 4096-byte clusters, 4097 bytes need 2 clusters and 0 bytes need none.
uint64_t Volume::ClustersFor(uint64_t bytes) const {
  return (bytes + boot_.ClusterSize() - 1) / boot_.ClusterSize();
}

uint64_t Volume::AddressOf(uint32_t cluster) const {
  return medium_.track().start + boot_.ClusterOffset(cluster);
}

std::vector<fsdriver::Extent> Volume::ExtentsOf(const ClusterChain& chain) const {
  std::vector<fsdriver::Extent> extents;
  for (size_t i = 0; i < chain.size(); ++i) {
    // A new extent starts where the numbers stop being consecutive: 5, 6, 9 gives an extent of two
    // clusters and another of one.
    if (i == 0 || chain[i] != chain[i - 1] + 1) extents.push_back({AddressOf(chain[i]), 0});
    extents.back().length += boot_.ClusterSize();
  }
  return extents;
}

std::optional<StoredDirectory> Volume::LoadDirectory(uint32_t first_cluster) {
  StoredDirectory directory;
  if (first_cluster == 0) first_cluster = boot_.root_cluster;
  // Still 0 means a root in a fixed area, which has no chain.
  if (first_cluster == 0) {
    directory.extents = {
        {medium_.track().start + boot_.RootOffset(), boot_.root_slots * kSlotSize}};
  } else {
    const uint64_t most = ClustersFor(kMostSlots * kSlotSize);
    // One cluster more than allowed is asked for, to tell a directory of the greatest size from
    // one that goes on.
    std::optional<ClusterChain> chain = table_.Follow(first_cluster, most + 1);
    if (!chain || chain->empty() || chain->size() > most) return std::nullopt;
    directory.chain = std::move(*chain);
    directory.extents = ExtentsOf(directory.chain);
  }
  for (const fsdriver::Extent& extent : directory.extents) {
    const size_t start = directory.bytes.size();
    directory.bytes.resize(start + static_cast<size_t>(extent.length));
    if (!medium_.Read(extent.address, std::span(directory.bytes).subspan(start))) {
      return std::nullopt;
    }
  }
  return directory;
}

std::vector<ListedEntry> Volume::List(const StoredDirectory& directory) const {
  return ParseDirectory(directory.bytes, boot_.type == FatType::Fat32);
}

void Volume::Describe(FatNode& node, ListedEntry entry) const {
  const uint32_t cluster = entry.first_cluster;
  node.name = entry.Name();
  node.is_folder = entry.is_directory();
  node.size = node.is_folder ? 0 : entry.size;
  node.location = boot_.IsCluster(cluster) ? AddressOf(cluster) / medium_.block_size() : 0;
  node.folder_id = cluster == 0 ? boot_.root_cluster : cluster;
  node.created = entry.created;
  node.modified = entry.modified;
  node.accessed = entry.accessed;
  node.entry = std::move(entry);
}

}  // namespace vorx::fat
