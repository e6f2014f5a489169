#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorx::platform {

// A named section of memory that others can read for as long as this object lives.
class SharedMemory {
 public:
  // Null on failure. `name` has no separators, and `content` is not empty.
  static std::unique_ptr<SharedMemory> Publish(const std::u16string& name,
                                               std::span<const uint8_t> content);

  // The first `size` bytes of a section; nothing when there is none of that name.
  static std::optional<std::vector<uint8_t>> Read(const std::u16string& name, size_t size);

  virtual ~SharedMemory() = default;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

 protected:
  SharedMemory() = default;
};

}  // namespace vorx::platform
