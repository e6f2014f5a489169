/*
 * Hands out zeroed C memory and keeps a table of the blocks in use, with size and tag, so that
 * they can be listed or an address checked. Allocation enters a block in the table and
 * `FreeTrackedBlock` takes it out. One mutex guards the table, and it is held only for a single
 * table operation, not during `calloc` or `free`.
 */
#include "core/tracked_memory.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/code_page.h"

namespace vorx {
namespace {

class AllocationRegistry {
 public:
  void Add(const TrackedBlock& block) {
    std::lock_guard lock(mutex_);
    blocks_.insert_or_assign(block.address, Facts{block.size, block.tag});
  }

  void Remove(const void* address) {
    std::lock_guard lock(mutex_);
    blocks_.erase(address);
  }

  bool Contains(const void* address) {
    std::lock_guard lock(mutex_);
    return blocks_.contains(address);
  }

  std::vector<TrackedBlock> List() {
    std::lock_guard lock(mutex_);
    std::vector<TrackedBlock> list;
    for (const auto& [address, facts] : blocks_) list.push_back({address, facts.size, facts.tag});
    // The hash map has no useful order, so the copy is sorted by address.
    std::ranges::sort(list, {}, &TrackedBlock::address);
    return list;
  }

 private:
  struct Facts {
    size_t size;
    // Only the pointer is kept, so the tag's text must outlive the block; a string literal does.
    const char16_t* tag;
  };

  std::mutex mutex_;
  std::unordered_map<const void*, Facts> blocks_;
};

AllocationRegistry registry;

template <typename Char>
Char* Duplicate(std::basic_string_view<Char> text, const char16_t* tag) {
  // The extra element stays zero from the allocation and ends the string: "abc" in `char16_t`
  // takes 8 bytes, of which 6 are copied.
  auto* copy = static_cast<Char*>(VorxMemAlloc((text.size() + 1) * sizeof(Char), tag));
  if (copy != nullptr) std::ranges::copy(text, copy);
  return copy;
}

}  // namespace

void* VorxMemAlloc(size_t size, const char16_t* tag) noexcept {
  // A size of 0 becomes one byte, so that null means failure and nothing else.
  void* block = std::calloc(std::max<size_t>(size, 1), 1);
  if (block == nullptr) return nullptr;
  try {
    registry.Add({block, size, tag});
    return block;
  } catch (const std::bad_alloc&) {
    // If the table cannot grow, the block is given back: callers get a tracked block or null.
    std::free(block);
    return nullptr;
  }
}

// Null is allowed, since neither erasing an absent key nor `free` does anything with it.
void FreeTrackedBlock(void* block) noexcept {
  // In this order: once the block is free, another thread may be given its address.
  registry.Remove(block);
  std::free(block);
}

bool IsTrackedBlock(const void* block) { return registry.Contains(block); }

char16_t* VorxMemDupW(std::u16string_view text, const char16_t* tag) noexcept {
  return Duplicate(text, tag);
}

char* VorxMemDupA(std::string_view text, const char16_t* tag) noexcept {
  return Duplicate(text, tag);
}

// Not `noexcept` like its neighbours, because the conversion builds a string and may throw.
char* CopyStringToTrackedNarrow(std::u16string_view text, const char16_t* tag) {
  return VorxMemDupA(ConvertToNarrow(text), tag);
}

std::vector<TrackedBlock> ListTrackedBlocks() { return registry.List(); }

}  // namespace vorx
