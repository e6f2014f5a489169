/*
 * Lays files on discs first-fit and cuts those that do not go whole, with the bytes taken on each
 * disc counted in used_. Distribute() asks FindDisc() for a disc, books a chunk there and repeats
 * until no bytes are left; ChunkOn() later finds a disc's chunk and its offset in the file. The
 * capacity must be set before the first file that has any bytes.
 */
#include "imagecopy/backup/file_distributor.h"

#include <algorithm>

namespace vorx {

const DistributionChunk* FileDistribution::ChunkOn(int32_t disc, uint64_t* offset) const {
  uint64_t before = 0;
  for (const DistributionChunk& chunk : chunks) {
    if (chunk.disc == disc) {
      if (offset) *offset = before;
      return &chunk;
    }
    before += chunk.size;
  }
  return nullptr;
}

uint64_t CSequentialFileDistributor::GetUsedBytes(int32_t disc) const {
  return disc >= 0 && static_cast<size_t>(disc) < used_.size() ? used_[disc] : 0;
}

int32_t CSequentialFileDistributor::FindDisc(uint64_t bytes) {
  if (bytes > capacity_) return -1;
  for (size_t disc = 0; disc < used_.size(); ++disc) {
    if (capacity_ - used_[disc] >= bytes) return static_cast<int32_t>(disc);
  }
  used_.push_back(0);
  return GetDiscCount() - 1;
}

std::unique_ptr<FileDistribution> CSequentialFileDistributor::Distribute(uint64_t size) {
  auto distribution = std::make_unique<FileDistribution>();
  if (size == 0) {
    if (used_.empty()) used_.push_back(0);
    distribution->chunks.push_back({0, 0});
    return distribution;
  }
  // Capacity 100 with 80 used on disc 0, keep_whole_ set: a file of 250 puts 20 on disc 0, 100 on
  // disc 1 and 100 on disc 2; the last 30 then fit whole, so they must find one disc with 30 free,
  // here disc 3.
  for (uint64_t left = size; left > 0;) {
    // Any free byte will do for a file that is cut anyway.
    const uint64_t wanted = keep_whole_ && left <= capacity_ ? left : 1;
    const int32_t disc = FindDisc(wanted);
    if (disc < 0) return nullptr;
    const uint64_t chunk = std::min(GetFreeBytes(disc), left);
    if (chunk == 0) return nullptr;
    used_[disc] += chunk;
    distribution->chunks.push_back({disc, chunk});
    left -= chunk;
  }
  return distribution;
}

}  // namespace vorx
