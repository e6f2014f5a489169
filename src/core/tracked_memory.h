// Memory that is handed to the caller and comes back through VorxFreeMem. The last VorxDone lists
// the blocks that never came back. Any thread may call these functions.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "vorx/library.h"

namespace vorx {

// A zero-filled block, or null. `tag` is a literal that names the exported function.
void* VorxMemAlloc(size_t size, const char16_t* tag) noexcept;

void FreeTrackedBlock(void* block) noexcept;
bool IsTrackedBlock(const void* block);

// Terminated copies, or null.
char16_t* VorxMemDupW(std::u16string_view text, const char16_t* tag) noexcept;
char* VorxMemDupA(std::string_view text, const char16_t* tag) noexcept;
// The copy is in the system's code page.
char* CopyStringToTrackedNarrow(std::u16string_view text, const char16_t* tag);

struct TrackedDeleter {
  void operator()(void* block) const { FreeTrackedBlock(block); }
};

// Owns a block until release() hands it to the caller.
template <typename Record>
using TrackedPtr = std::unique_ptr<Record, TrackedDeleter>;

// A zero-filled record; `size` is for those that end in a list. Throws std::bad_alloc.
template <typename Record>
TrackedPtr<Record> MakeTracked(const char16_t* tag, size_t size = sizeof(Record)) {
  void* block = VorxMemAlloc(size, tag);
  if (block == nullptr) throw std::bad_alloc();
  return TrackedPtr<Record>(static_cast<Record*>(block));
}

struct TrackedBlock {
  const void* address;
  size_t size;
  const char16_t* tag;
};

// The blocks that are out, by address.
std::vector<TrackedBlock> ListTrackedBlocks();

}  // namespace vorx
