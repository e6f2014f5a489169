#include "foundation/files/sector_buffer_pool.h"

namespace vorx {
namespace {

constexpr uint32_t kPageSize = 4096;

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

// A file asks for its pool while it is constructed, so the pool outlives even a static file.

SectorBufferPool& PortableUnBufPool() {
  static SectorBufferPool pool;
  return pool;
}

SectorBufferPool& UnBufAllocator() {
  static SectorBufferPool pool;
  return pool;
}

}  // namespace vorx
