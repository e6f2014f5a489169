// Small things that all block accesses share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vorx/block_access_extensions.h"

namespace vorx {

inline constexpr uint32_t kDiscBlockSize = 2048;

// Block numbers with the sign bit set lie before the start of the medium.
constexpr bool IsNegativeBlock(uint64_t block) { return static_cast<int64_t>(block) < 0; }

constexpr uint64_t AlignDown(uint64_t value, uint64_t unit) { return value - value % unit; }
constexpr uint64_t AlignUp(uint64_t value, uint64_t unit) {
  return AlignDown(value + unit - 1, unit);
}

constexpr bool Overlap(uint64_t first, uint64_t count, uint64_t other_first, uint64_t other_count) {
  return first <= other_first ? other_first - first < count : first - other_first < other_count;
}

// For blocks that are in memory, and whose size therefore fits.
constexpr size_t BytesOf(uint64_t blocks, uint32_t block_size) {
  return static_cast<size_t>(blocks * block_size);
}

// Keeps the first failure of several steps.
constexpr FSResult FirstFailure(FSResult earlier, FSResult later) {
  return earlier != FSResult::Ok ? earlier : later;
}

constexpr uint64_t EndOf(const VorxFSBlockTrackInfo& track) {
  return track.first_block + track.block_count;
}

// Whether the block lies in the track, which may be null, and with it `count` blocks in all.
constexpr bool Holds(const VorxFSBlockTrackInfo* track, uint64_t block, uint64_t count = 1) {
  return track && block - track->first_block < track->block_count && count <= EndOf(*track) - block;
}

// Of the track that holds the block; a disc's when there are no tracks.
inline uint32_t GetBlockSizeAt(IVorxFileSystemBlockReader& access, uint64_t block) {
  const VorxFSBlockTrackInfo* track =
      access.GetTrackCount() > 0 ? access.FindTrack(block) : nullptr;
  return track ? track->block_size : kDiscBlockSize;
}

// The two ways to read and the two ways to write, for layers that treat them alike.
using ReadOperation = decltype(&IVorxFileSystemBlockReader::Read);
using WriteOperation = decltype(&IVorxFileSystemBlockWriter::Write);

}  // namespace vorx
