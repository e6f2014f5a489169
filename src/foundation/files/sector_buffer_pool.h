// Staging memory for unbuffered files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/buffers/buffer.h"

namespace vorx {

// A few page-aligned buffers, allocated when first needed. Any thread may use a pool.
class SectorBufferPool {
 public:
  static constexpr size_t kBufferCount = 5;
  static constexpr uint32_t kTransferSize = 0x20000;
  static constexpr uint32_t kMaxSectorSize = 0x10000;
  // Each buffer has room for a transfer and, behind it, for one more sector.
  static constexpr uint32_t kBufferSize = kTransferSize + kMaxSectorSize;

  struct Releaser {
    SectorBufferPool* pool;
    void operator()(uint8_t* buffer) const { pool->Release(buffer); }
  };
  using Lease = std::unique_ptr<uint8_t[], Releaser>;

  // Null while all buffers are in use. The buffer holds whatever its last user left in it.
  Lease Acquire();

 private:
  struct Entry {
    CFixedBuffer buffer{nullptr, 0};
    bool in_use = false;
  };

  void Release(const uint8_t* buffer);

  std::mutex mutex_;
  std::array<Entry, kBufferCount> entries_;
};

// The process's pools: of CPortableUnBufWinPFile and of CUnBufWinPFile.
SectorBufferPool& PortableUnBufPool();
SectorBufferPool& UnBufAllocator();

}  // namespace vorx
