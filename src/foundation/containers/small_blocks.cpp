#include "foundation/containers/small_blocks.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace vorx::small_blocks {
namespace {

// Small blocks are cut from pieces aligned to their size, so that a block finds its piece from its
// address. The pieces come from slabs, each aligned as a piece is: an aligned allocation of each
// piece would leave the heap a gap of up to its size, while a slab is large enough to be mapped
// apart from the heap.
constexpr size_t kPieceSize = 64 * 1024;
constexpr size_t kPiecesPerSlab = 8;
constexpr size_t kSlabBytes = kPiecesPerSlab * kPieceSize;
// The smallest page that systems map memory in.
constexpr size_t kPageSize = 4096;

struct Slab {
  std::byte* const memory =
      static_cast<std::byte*>(::operator new (kSlabBytes, std::align_val_t{kPieceSize}));
  std::byte* next_piece = memory;
  // The pieces in use, and one more while pieces are handed out from it.
  std::atomic<uint32_t> users{1};
};

struct Piece {
  explicit Piece(Slab* holder) : slab(holder) {}
  Slab* const slab;
  // The small blocks in use, and one more while blocks are cut from it.
  std::atomic<uint32_t> users{1};
};

constexpr size_t RoundUp(size_t value, size_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}
constexpr size_t RoundDown(size_t value, size_t alignment) { return value & ~(alignment - 1); }
constexpr size_t kFirstCut = RoundUp(sizeof(Piece), kStrictestAlignment);
constexpr size_t kTextAlignment = alignof(char16_t);
static_assert(kFirstCut + kLargestCut <= kPieceSize);

std::atomic<size_t> piece_count{0};

// The address sanitizer is told which bytes of a piece are in use, as it knows of the heap's.
#if defined(__SANITIZE_ADDRESS__)
void MarkFree(void* start, size_t bytes) { ASAN_POISON_MEMORY_REGION(start, bytes); }
void MarkInUse(void* start, size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(start, bytes); }
#else
void MarkFree(void*, size_t) {}
void MarkInUse(void*, size_t) {}
#endif

bool IsCut(size_t bytes, size_t alignment) {
  return bytes <= kLargestCut && alignment <= kStrictestAlignment;
}

void Leave(Slab* slab) noexcept {
  if (slab->users.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  ::operator delete (slab->memory, std::align_val_t{kPieceSize});
  delete slab;
}

void Leave(Piece* piece) noexcept {
  if (piece->users.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  Slab* const slab = piece->slab;
  piece->~Piece();
  MarkInUse(piece, kPieceSize);
  piece_count.fetch_sub(1, std::memory_order_relaxed);
  Leave(slab);
}

Piece* PieceOf(void* block) {
  return reinterpret_cast<Piece*>(reinterpret_cast<uintptr_t>(block) & ~(kPieceSize - 1));
}

// A page of new memory that is read before it is written is first mapped shared and empty, and the
// write then costs a second fault and, while other threads of the process run, a flush of their
// address caches. Objects that keep bit fields read before they write, so each page is written
// first here.
void WriteEachPage(std::byte* piece) {
  for (size_t at = 0; at < kPieceSize; at += kPageSize) piece[at] = std::byte{0};
}

// Cuts blocks from one piece after another, and hands out the pieces of one slab after another.
// The threads share it: a thread's own piece would have to be given up as the thread ends, and
// not every system's thread-local objects end reliably.
class Cutter {
 public:
  void* Cut(size_t bytes, size_t alignment) {
    const std::lock_guard lock(mutex_);
    std::optional<size_t> start = piece_ ? Place(bytes, alignment) : std::nullopt;
    if (!start) {
      Piece* const fresh = TakePiece();
      if (piece_) Leave(piece_);
      piece_ = fresh;
      low_ = kFirstCut;
      high_ = kPieceSize;
      start = Place(bytes, alignment);
    }
    piece_->users.fetch_add(1, std::memory_order_relaxed);
    std::byte* const block = reinterpret_cast<std::byte*>(piece_) + *start;
    MarkInUse(block, bytes);
    return block;
  }

 private:
  Piece* TakePiece() {
    if (!slab_ || slab_->next_piece == slab_->memory + kSlabBytes) {
      auto* const fresh = new Slab;
      if (slab_) Leave(slab_);
      slab_ = fresh;
    }
    std::byte* const memory = slab_->next_piece;
    slab_->next_piece += kPieceSize;
    slab_->users.fetch_add(1, std::memory_order_relaxed);
    piece_count.fetch_add(1, std::memory_order_relaxed);
    WriteEachPage(memory);
    MarkFree(memory + kFirstCut, kPieceSize - kFirstCut);
    return new (memory) Piece(slab_);
  }

  // Texts are cut from the top of the piece down and the rest from the bottom up, so that no
  // padding lies between a text and an object that is aligned more strictly.
  std::optional<size_t> Place(size_t bytes, size_t alignment) {
    if (alignment <= kTextAlignment) {
      if (high_ < low_ + bytes) return std::nullopt;
      const size_t start = RoundDown(high_ - bytes, alignment);
      if (start < low_) return std::nullopt;
      high_ = start;
      return start;
    }
    const size_t start = RoundUp(low_, alignment);
    if (start + bytes > high_) return std::nullopt;
    low_ = start + bytes;
    return start;
  }

  std::mutex mutex_;
  Slab* slab_ = nullptr;
  Piece* piece_ = nullptr;
  size_t low_ = 0;   // the first free byte from the bottom
  size_t high_ = 0;  // the end of the free bytes, from the top
};

Cutter& TheCutter() {
  // Never destroyed, so that blocks may still come and go while the process ends. Its piece and
  // slab are kept to the end.
  static Cutter* const cutter = new Cutter;
  return *cutter;
}

}  // namespace

void* Allocate(size_t bytes, size_t alignment) {
  if (!IsCut(bytes, alignment)) return ::operator new (bytes, std::align_val_t{alignment});
  // A block of no bytes still has an address of its own, inside its piece.
  return TheCutter().Cut(bytes > 0 ? bytes : 1, alignment);
}

void Free(void* block, size_t bytes, size_t alignment) noexcept {
  if (!block) return;
  if (!IsCut(bytes, alignment)) {
    ::operator delete (block, std::align_val_t{alignment});
    return;
  }
  MarkFree(block, bytes > 0 ? bytes : 1);
  Leave(PieceOf(block));
}

size_t CountPieces() { return piece_count.load(std::memory_order_relaxed); }

}  // namespace vorx::small_blocks
