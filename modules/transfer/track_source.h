// The tracks of a burn as one stream of chunks, read from the generator or from the cache file.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "contracts/burn/generator.h"

namespace vorx::transfer {

struct Track {
  CTransferItem* item = nullptr;
  int32_t session = 1;
  uint32_t block_size = 0;
  TrackPlan plan;

  // The pause's blocks that the track delivers before its own.
  uint32_t lead_blocks() const { return plan.pause_from_host ? plan.pause_blocks : 0; }
  uint32_t delivered_blocks() const { return lead_blocks() + plan.blocks; }
  uint64_t bytes() const { return uint64_t{delivered_blocks()} * block_size; }
  bool is_audio() const { return GetTrackModeDataKind(plan.mode) == TrackDataKind::Audio; }
  // CD-ROM XA sectors with the host's sub-headers, as a Video CD's tracks are.
  bool is_xa() const { return plan.mode == TRM_DATA_MODE2_2336; }
  bool operator==(const Track&) const = default;
};
using Tracks = std::vector<Track>;

// None, with an error entry, when the generator has no tracks or one that cannot be written.
std::optional<Tracks> ListTracks(CAbstractGenerator& generator);

// Of what the tracks deliver.
uint64_t CountBlocks(const Tracks& tracks);
uint64_t CountBytes(const Tracks& tracks);

// Memory for blocks begins on a page: some processors copy what the system reads into memory that
// is not aligned to their cache lines several times slower.
inline constexpr std::align_val_t kBlockMemoryAlignment{4096};
struct FreeBlockMemory {
  void operator()(uint8_t* bytes) const { ::operator delete[](bytes, kBlockMemoryAlignment); }
};
using BlockMemory = std::unique_ptr<uint8_t[], FreeBlockMemory>;
inline BlockMemory AllocateBlockMemory(size_t size) {
  return BlockMemory(static_cast<uint8_t*>(::operator new[](size, kBlockMemoryAlignment)));
}

// Whole blocks of one track.
struct Chunk {
  size_t track = 0;
  uint32_t first_block = 0;  // from the track's start
  uint32_t block_count = 0;
  uint32_t size = 0;      // bytes
  uint32_t capacity = 0;  // of `data`
  BlockMemory data;
};

class TrackSource {
 public:
  // `cache`, when given, holds the bytes of all tracks.
  TrackSource(const Tracks& tracks, PFile* cache, uint32_t chunk_size);
  ~TrackSource() { CloseTrack(); }
  TrackSource(const TrackSource&) = delete;
  TrackSource& operator=(const TrackSource&) = delete;

  bool AtEnd() const { return track_ == tracks_.size(); }
  uint64_t blocks_read() const { return blocks_read_; }

  // Fills the chunk, giving it memory when it has too little. False after an error entry.
  bool Read(Chunk& chunk);

 private:
  bool ReadFromItem(Chunk& chunk);
  bool ReadFromCache(Chunk& chunk);
  void CloseTrack();

  const Tracks& tracks_;
  PFile* const cache_;
  const uint32_t chunk_size_;
  size_t track_ = 0;
  uint32_t block_ = 0;
  uint64_t blocks_read_ = 0;
  CTransferItem* open_item_ = nullptr;
};

}  // namespace vorx::transfer
