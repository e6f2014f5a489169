// A source of bytes that a consumer pulls from, possibly on another thread.
#pragma once

#include <cstdint>

namespace vorx {

class CDataProducer {
 public:
  virtual ~CDataProducer() = default;

  // Up to `size` bytes, blocking until they are there or the data ends: the count delivered, or -1
  // at the end of the data and on failure. HasFailed() tells the two apart.
  virtual int32_t Read(void* buffer, uint32_t size) = 0;
  // Whether a -1 was a failure (an abort, an error of the source) rather than the end.
  virtual bool HasFailed() const = 0;
};

}  // namespace vorx
