/*
 * Maps byte ranges to block transfers. Read() and Write() check a range against the medium's size,
 * then cut it into pieces: runs of whole blocks go directly between the caller's buffer and the
 * access, while partial blocks pass through a temporary one. ReadBlocks() and WriteBlocks() split
 * each run again at track ends, so no single call to the access crosses one.
 */
#include "modules/fsdriver/medium.h"

#include <algorithm>

namespace vorx::fsdriver {
namespace {

constexpr uint32_t kMaxBlockSize = 64 << 10;
// With blocks of at most 2^16 bytes, a track's start and length each stay below 2^62, and their
// sum below 2^63.
constexpr uint64_t kMaxBlocks = uint64_t{1} << 46;  // so that no address overflows

// A byte range as the blocks it touches: the start of one, whole ones, or the inside of one.
struct Piece {
  uint64_t block;
  size_t skip;  // bytes of the first block that lie before the range
  size_t size;
  bool is_whole;
};

// Expects a size above 0. With blocks of 2048, 6000 bytes at address 5000 become three pieces over
// successive calls: 1144 bytes from block 2 after a skip of 904, then 4096 as whole blocks from
// block 3, then the first 760 of block 5.
Piece FirstPiece(uint64_t address, size_t size, uint32_t block_size) {
  const auto skip = static_cast<size_t>(address % block_size);
  const bool is_whole = skip == 0 && size >= block_size;
  return {address / block_size, skip,
          is_whole ? size - size % block_size : std::min<size_t>(size, block_size - skip),
          is_whole};
}

}  // namespace

std::optional<Medium> Medium::Open(IVorxFileSystemBlockAccess& access, int32_t track_index) {
  const int32_t count = access.GetTrackCount();
  if (track_index < 0 || track_index >= count) return std::nullopt;
  const VorxFSBlockTrackInfo* own = access.GetTrackInfo(track_index);
  // Addresses are divided by the block size, so 0 cannot be let through.
  if (!own || own->block_size == 0 || own->block_size > kMaxBlockSize) return std::nullopt;

  Medium medium;
  medium.access_ = &access;
  medium.track_index_ = static_cast<size_t>(track_index);
  medium.block_size_ = own->block_size;
  for (int32_t index = 0; index < count; ++index) {
    const VorxFSBlockTrackInfo* info = access.GetTrackInfo(index);
    Track track;
    if (info && info->first_block < kMaxBlocks && info->block_count < kMaxBlocks) {
      track.start = info->first_block * medium.block_size_;
      track.end = track.start + info->block_count * medium.block_size_;
    }
    // An unusable track is still added, as an empty one, so that positions in the list match the
    // track numbers of the access.
    medium.tracks_.push_back(track);
    medium.size_ = std::max(medium.size_, track.end);
  }
  // A copy, so that WithTrackStart() can move it while `tracks_` keeps the real bounds for
  // transfers.
  medium.opened_ = medium.tracks_[medium.track_index_];
  return medium;
}

bool Medium::Read(uint64_t address, std::span<uint8_t> bytes) const {
  // Compares by subtraction, because `address + bytes.size()` could wrap around.
  if (address > size_ || bytes.size() > size_ - address) return false;
  while (!bytes.empty()) {
    const Piece piece = FirstPiece(address, bytes.size(), block_size_);
    if (piece.is_whole) {
      if (!ReadBlocks(piece.block, piece.size / block_size_, bytes.data())) return false;
    } else {
      std::vector<uint8_t> block(block_size_);
      if (!ReadBlocks(piece.block, 1, block.data())) return false;
      std::copy_n(&block[piece.skip], piece.size, bytes.data());
    }
    address += piece.size;
    bytes = bytes.subspan(piece.size);
  }
  return true;
}

bool Medium::Write(uint64_t address, ByteView bytes) const {
  if (address > size_ || bytes.size() > size_ - address) return false;
  while (!bytes.empty()) {
    const Piece piece = FirstPiece(address, bytes.size(), block_size_);
    if (piece.is_whole) {
      if (!WriteBlocks(piece.block, piece.size / block_size_, bytes.data())) return false;
    } else {
      std::vector<uint8_t> block(block_size_);
      // The block is read first so that the bytes around the piece survive. Pieces written before
      // a failure stay written.
      if (!ReadBlocks(piece.block, 1, block.data())) return false;
      std::copy_n(bytes.data(), piece.size, &block[piece.skip]);
      if (!WriteBlocks(piece.block, 1, block.data())) return false;
    }
    address += piece.size;
    bytes = bytes.Sub(piece.size);
  }
  return true;
}

bool Medium::Flush() const { return access_->Flush() == FSResult::Ok; }

// Searches from the last track, so where tracks overlap the later one decides. If a track ends at
// block 100, a request for 20 blocks at 90 gets 10, and the next pass goes on in the track that
// holds block 100. An address in no track gives 0, which the callers treat as failure.
uint64_t Medium::LimitToTrack(uint64_t block, uint64_t count) const {
  const uint64_t address = block * block_size_;
  for (auto track = tracks_.rbegin(); track != tracks_.rend(); ++track) {
    if (address >= track->start && address < track->end) {
      return std::min(count, (track->end - address) / block_size_);
    }
  }
  return 0;
}

bool Medium::ReadBlocks(uint64_t block, uint64_t count, uint8_t* buffer) const {
  for (uint64_t done = 0; count > 0; block += done, count -= done, buffer += done * block_size_) {
    const uint64_t part = LimitToTrack(block, count);
    // A short transfer is a failure too, so `done` equals `part` whenever the loop advances by it.
    if (part == 0 || access_->Read(buffer, block, part, &done) != FSResult::Ok || done != part) {
      return false;
    }
  }
  return true;
}

bool Medium::WriteBlocks(uint64_t block, uint64_t count, const uint8_t* buffer) const {
  for (uint64_t done = 0; count > 0; block += done, count -= done, buffer += done * block_size_) {
    const uint64_t part = LimitToTrack(block, count);
    if (part == 0 || access_->Write(buffer, block, part, &done) != FSResult::Ok || done != part) {
      return false;
    }
  }
  return true;
}

}  // namespace vorx::fsdriver
