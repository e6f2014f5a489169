#include "foundation/files/sector_buffer_pool.h"

namespace vorx {
namespace {

constexpr uint32_t kPageSize = 4096;

// Made at load, to outlast the files that an application closes in its exit handlers.
SectorBufferPool portable_pool;
SectorBufferPool win_file_pool;

}  // namespace

SectorBufferPool::Lease SectorBufferPool::Acquire() {
  const std::lock_guard lock(mutex_);
  for (Entry& entry : entries_) {
    if (entry.in_use) continue;
    if (!entry.buffer.GetData() && !entry.buffer.Allocate(kBufferSize, kPageSize)) break;
    entry.in_use = true;
    return Lease(entry.buffer.GetData(), {this});
  }
  return nullptr;
}

void SectorBufferPool::Release(const uint8_t* buffer) {
  const std::lock_guard lock(mutex_);
  for (Entry& entry : entries_) {
    if (entry.buffer.GetData() == buffer) entry.in_use = false;
  }
}

SectorBufferPool& PortableUnBufPool() { return portable_pool; }

SectorBufferPool& UnBufAllocator() { return win_file_pool; }

}  // namespace vorx
