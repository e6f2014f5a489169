// Heap buffers for sector data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vorx {

class CBuffer {
 public:
  virtual ~CBuffer() = default;

  virtual uint8_t* GetData() = 0;
  virtual uint32_t GetCapacity() const = 0;
  // The bytes in use.
  virtual uint32_t GetSize() const = 0;
  // Only records the number, and answers it: keeping it within the capacity is up to the caller.
  virtual uint32_t SetSize(uint32_t size) = 0;

  uint8_t* GetDataAt(uint32_t offset) { return GetData() + offset; }
};

// An aligned block of its own, or a view of the caller's.
class CFixedBuffer : public CBuffer {
 public:
  static constexpr uint32_t kDefaultAlignment = 64;

  // Without `zero` the memory is not touched. See Allocate().
  explicit CFixedBuffer(uint32_t size, bool zero = false, uint32_t alignment = kDefaultAlignment);
  // With `owns`, the block must come from new uint8_t[] and is freed with the buffer.
  CFixedBuffer(void* block, uint32_t size, bool owns = false);

  // Drops the content and makes room for `size` bytes, rounded up to a multiple of 4. `alignment`
  // is a power of two. When there is no memory, the data are null and size and capacity are 0.
  bool Allocate(uint32_t size, uint32_t alignment = kDefaultAlignment);
  // Zero-fills the whole capacity.
  void Clear();

  uint8_t* GetData() override { return data_; }
  uint32_t GetCapacity() const override { return capacity_; }
  uint32_t GetSize() const override { return size_; }
  uint32_t SetSize(uint32_t size) override { return size_ = size; }

 private:
  std::unique_ptr<uint8_t[]> owned_;
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

// A block of bytes that starts as zeros.
class ByteBuffer {
 public:
  static constexpr uint32_t kGrowthStep = 4096;

  explicit ByteBuffer(uint32_t size = 0) : bytes_(size) {}

  uint8_t* GetData() { return bytes_.empty() ? nullptr : bytes_.data(); }
  uint32_t GetSize() const { return static_cast<uint32_t>(bytes_.size()); }
  uint32_t GetCapacity() const { return static_cast<uint32_t>(bytes_.capacity()); }
  std::span<const uint8_t> bytes() const { return bytes_; }

  // Keeps the content; new bytes are zeros. Room is taken in multiples of kGrowthStep.
  void Resize(uint32_t size);
  void Clear();
  void Free() { bytes_ = std::vector<uint8_t>(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace vorx
