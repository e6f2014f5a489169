// Comparing read-back blocks with those written, beside the thread that reads the next.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "support/threads/worker_thread.h"

namespace vorx::transfer {

// Compares one pair of byte ranges at a time on a thread of its own, which the first comparison
// starts and the object's end stops. One thread at a time may use the object.
class BlockComparer {
 public:
  BlockComparer();
  ~BlockComparer();  // after the comparison under way
  BlockComparer(const BlockComparer&) = delete;
  BlockComparer& operator=(const BlockComparer&) = delete;

  // Compares `size` bytes at `read` with those at `written`, which stay unchanged until Wait() has
  // returned. Only while no comparison is under way. False, with an error entry, when the thread
  // cannot be started.
  bool Start(const uint8_t* read, const uint8_t* written, size_t size);
  // For the comparison that Start() began last: the offset of the first byte that differs, or none.
  // At once when there is none under way.
  std::optional<size_t> Wait();

 private:
  void Serve();
  void Stop();

  std::mutex mutex_;
  std::condition_variable changed_;
  const uint8_t* read_ = nullptr;
  const uint8_t* written_ = nullptr;
  size_t size_ = 0;
  bool comparing_ = false;
  bool ending_ = false;
  std::optional<size_t> difference_;
  bool started_ = false;
  WorkerThread thread_;
};

}  // namespace vorx::transfer
