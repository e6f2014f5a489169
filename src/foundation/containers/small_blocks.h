// Small blocks cut from large ones, for what a large tree holds one of per item: they cost no
// allocator header and no rounding each, and freeing one is a decrement.
#pragma once

#include <cstddef>

namespace vorx::small_blocks {

// Larger blocks, and those aligned more strictly, come from the heap as usual.
inline constexpr size_t kLargestCut = 1024;
inline constexpr size_t kStrictestAlignment = 16;

// Any thread may call these. `alignment` is a power of two. The block stays valid until Free(),
// which is given the same size and alignment and may be called on another thread. A large block
// goes back to the heap once every small block cut from it is free and none is cut from it any
// more.
void* Allocate(size_t bytes, size_t alignment);
void Free(void* block, size_t bytes, size_t alignment) noexcept;

// The pieces that blocks are cut from, held now.
size_t CountPieces();

}  // namespace vorx::small_blocks
