// Where the files of a backup go, disc by disc: each file is offered once, in the order in which
// the backup meets it, and is laid on the first disc that has room.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vorx {

// One piece of a file, on one disc.
struct DistributionChunk {
  int32_t disc = 0;
  uint64_t size = 0;
};

// The pieces of one file, its first bytes first. An empty file has one piece of no bytes on the
// first disc, so that it is restored too.
struct FileDistribution {
  std::vector<DistributionChunk> chunks;

  // The piece on `disc`, if any, and the bytes of the file before it.
  const DistributionChunk* ChunkOn(int32_t disc, uint64_t* offset) const;
};

class CSequentialFileDistributor {
 public:
  // With `keep_whole`, a file that fits on one disc is never cut.
  explicit CSequentialFileDistributor(bool keep_whole) : keep_whole_(keep_whole) {}

  void SetDiscCapacity(uint64_t bytes) { capacity_ = bytes; }
  uint64_t GetDiscCapacity() const { return capacity_; }
  // Nothing when no disc can take the file, which only a capacity of 0 causes.
  std::unique_ptr<FileDistribution> Distribute(uint64_t size);

  int32_t GetDiscCount() const { return static_cast<int32_t>(used_.size()); }
  uint64_t GetUsedBytes(int32_t disc) const;
  uint64_t GetFreeBytes(int32_t disc) const { return capacity_ - GetUsedBytes(disc); }
  int32_t GetCurrentDisc() const { return current_disc_; }
  void SetCurrentDisc(int32_t disc) { current_disc_ = disc; }

 private:
  // The first disc with `bytes` free, opening one when none has; -1 when no disc is that large.
  int32_t FindDisc(uint64_t bytes);

  const bool keep_whole_;
  uint64_t capacity_ = 0;
  std::vector<uint64_t> used_;  // by disc
  int32_t current_disc_ = 0;
};

}  // namespace vorx
