// A block access seen as bytes, whatever the size of its blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/bytes/byte_view.h"
#include "vorx/block_access.h"

namespace vorx::fsdriver {

// Addresses count bytes from block 0 of the medium, not from the start of a track, because a later
// session refers to the data of earlier ones. The block access must outlive the object.
class Medium {
 public:
  struct Track {
    uint64_t start = 0;  // bytes
    uint64_t end = 0;
  };

  // Nothing for a track that the access does not have, or for an unusable block size.
  static std::optional<Medium> Open(IVorxFileSystemBlockAccess& access, int32_t track_index);

  // The same medium, with the opened track beginning at another address. What lies before stays
  // readable.
  Medium WithTrackStart(uint64_t address) const {
    Medium moved = *this;
    moved.opened_.start = address;
    return moved;
  }

  // The track that the driver was asked to open, and those after it.
  const Track& track() const { return opened_; }
  std::span<const Track> later_tracks() const {
    return std::span(tracks_).subspan(track_index_ + 1);
  }
  // The end of the last track. No structure on the medium is larger.
  uint64_t size() const { return size_; }
  uint32_t block_size() const { return block_size_; }

  // Fills all of `bytes`, or fails.
  bool Read(uint64_t address, std::span<uint8_t> bytes) const;
  // Keeps the rest of partly written blocks.
  bool Write(uint64_t address, ByteView bytes) const;
  bool Flush() const;

 private:
  Medium() = default;

  // How many of `count` blocks one call to the access may move.
  uint64_t LimitToTrack(uint64_t block, uint64_t count) const;
  bool ReadBlocks(uint64_t block, uint64_t count, uint8_t* buffer) const;
  bool WriteBlocks(uint64_t block, uint64_t count, const uint8_t* buffer) const;

  IVorxFileSystemBlockAccess* access_ = nullptr;
  std::vector<Track> tracks_;
  size_t track_index_ = 0;
  Track opened_;
  uint64_t size_ = 0;
  uint32_t block_size_ = 0;
};

}  // namespace vorx::fsdriver
