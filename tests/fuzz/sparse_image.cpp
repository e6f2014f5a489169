/*
 * Unpacks the listed pieces into a map by byte address; reads fill the gaps with zeros, and writes
 * add pieces.
 */
#include "tests/fuzz/sparse_image.h"

#include <cstring>

namespace vorx::test {

SparseImage::SparseImage(ByteView input) {
  constexpr size_t kNumberSize = 3;
  const auto address_at = [&](size_t at) {
    // Bytes 02 01 00 are piece 258, at address 16512.
    return (input.Le16(at) | uint64_t{input.U8(at + 2)} << 16) * kPieceSize;
  };
  track_.block_size = input.U8(0) % 2 ? 2048 : 512;
  // Rounds down: 40 pieces are 2560 bytes, which make one block of 2048.
  track_.block_count = address_at(1) / track_.block_size;
  for (size_t at = 1 + kNumberSize; at < input.size(); at += kNumberSize + kPieceSize) {
    const ByteView piece = input.Sub(at + kNumberSize, kPieceSize);
    std::copy(piece.begin(), piece.end(), pieces_[address_at(at)].begin());
  }
}

bool SparseImage::Holds(uint64_t block, uint64_t count) const {
  // Subtracting instead of adding block and count keeps a huge count from wrapping past the check.
  return block <= track_.block_count && count <= track_.block_count - block;
}

FSResult SparseImage::Read(void* buffer, uint64_t block, uint64_t count, uint64_t* done) {
  *done = 0;
  if (!Holds(block, count)) return FSResult::ReadFailed;
  const uint64_t start = block * track_.block_size;
  const auto size = static_cast<size_t>(count * track_.block_size);
  auto* bytes = static_cast<uint8_t*>(std::memset(buffer, 0, size));
  const auto end = pieces_.lower_bound(start + size);
  // Both block sizes are multiples of 64, so no piece straddles either end of the range.
  for (auto piece = pieces_.lower_bound(start); piece != end; ++piece) {
    std::memcpy(bytes + (piece->first - start), piece->second.data(), kPieceSize);
  }
  *done = count;
  return FSResult::Ok;
}

FSResult SparseImage::Write(const void* data, uint64_t block, uint64_t count, uint64_t* done) {
  *done = 0;
  if (!Holds(block, count)) return FSResult::WriteFailed;
  for (size_t at = 0; at < count * track_.block_size; at += kPieceSize) {
    // Indexing creates a piece that the input did not list.
    std::memcpy(pieces_[block * track_.block_size + at].data(),
                static_cast<const uint8_t*>(data) + at, kPieceSize);
  }
  *done = count;
  return FSResult::Ok;
}

}  // namespace vorx::test
