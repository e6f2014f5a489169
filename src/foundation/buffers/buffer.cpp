/*
 * Provides raw memory for sectors in two ways: an aligned block that is replaced as a whole, and a
 * zeroed vector that grows and keeps its content.
 */
#include "foundation/buffers/buffer.h"

#include <algorithm>
#include <new>

namespace vorx {
namespace {

constexpr uint64_t kCapacityUnit = 4;
constexpr uint64_t kSpareBytes = 64;

constexpr uint64_t RoundUp(uint64_t value, uint64_t unit) {
  return (value + unit - 1) / unit * unit;
}

}  // namespace

CFixedBuffer::CFixedBuffer(uint32_t size, bool zero, uint32_t alignment) {
  if (Allocate(size, alignment) && zero) Clear();
}

CFixedBuffer::CFixedBuffer(void* block, uint32_t size, bool owns)
    : data_(static_cast<uint8_t*>(block)), size_(block ? size : 0), capacity_(size_) {
  if (owns) owned_.reset(data_);
}

bool CFixedBuffer::Allocate(uint32_t size, uint32_t alignment) {
  // The old block goes first, so its content is lost even when the new allocation fails.
  owned_.reset();
  data_ = nullptr;
  size_ = capacity_ = 0;

  alignment = std::max(alignment, 1u);
  const uint64_t capacity = RoundUp(size, kCapacityUnit);
  // Includes room to move the start up to an aligned address.
  const uint64_t total = capacity + alignment + kSpareBytes;
  if (total > std::min<uint64_t>(UINT32_MAX, PTRDIFF_MAX)) return false;
  owned_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(total)]);
  if (!owned_) return false;

  const auto address = reinterpret_cast<uintptr_t>(owned_.get());
  // With alignment 64, a block at 0x1010 has its data at 0x1040; owned_ keeps the original pointer
  // for freeing.
  data_ = owned_.get() + (RoundUp(address, alignment) - address);
  size_ = size;
  capacity_ = static_cast<uint32_t>(capacity);
  return true;
}

void CFixedBuffer::Clear() { std::fill_n(data_, capacity_, uint8_t{0}); }

void ByteBuffer::Resize(uint32_t size) {
  if (size > bytes_.capacity()) {
    // Grows by at least half: from 4096, a request for 5000 becomes 6144, then 8192.
    const uint64_t room = std::max<uint64_t>(size, bytes_.capacity() + bytes_.capacity() / 2);
    bytes_.reserve(static_cast<size_t>(std::min<uint64_t>(RoundUp(room, kGrowthStep), UINT32_MAX)));
  }
  bytes_.resize(size);
}

void ByteBuffer::Clear() { std::ranges::fill(bytes_, uint8_t{0}); }

}  // namespace vorx
