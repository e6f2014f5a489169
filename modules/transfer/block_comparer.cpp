/*
 * Runs one comparison at a time on a worker thread. Start() posts the two ranges under the mutex
 * and sets comparing_, Serve() compares them with the mutex released and posts the result, and
 * Wait() collects it. One condition variable serves both directions, so each wait tests its own
 * flag.
 */
#include "modules/transfer/block_comparer.h"

#include <algorithm>
#include <utility>

namespace vorx::transfer {
namespace {

std::optional<size_t> FindDifference(const uint8_t* read, const uint8_t* written, size_t size) {
  if (std::equal(read, read + size, written)) return std::nullopt;
  return static_cast<size_t>(std::mismatch(read, read + size, written).first - read);
}

}  // namespace

BlockComparer::BlockComparer() : thread_(u"Transfer comparison", [this] { Serve(); }) {}

BlockComparer::~BlockComparer() { Stop(); }

bool BlockComparer::Start(const uint8_t* read, const uint8_t* written, size_t size) {
  if (!started_ && !(started_ = thread_.StartThread())) return false;
  {
    const std::lock_guard lock(mutex_);
    read_ = read;
    written_ = written;
    size_ = size;
    difference_.reset();
    comparing_ = true;
  }
  changed_.notify_all();
  return true;
}

std::optional<size_t> BlockComparer::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !comparing_; });
  // Taking the result also empties it: a second Wait() without a new Start() answers none.
  return std::exchange(difference_, std::nullopt);
}

void BlockComparer::Serve() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return comparing_ || ending_; });
    // comparing_ is tested before the end: a comparison posted ahead of Stop() is still carried
    // out.
    if (!comparing_) return;
    const uint8_t* const read = read_;
    const uint8_t* const written = written_;
    const size_t size = size_;
    lock.unlock();
    const std::optional<size_t> difference = FindDifference(read, written, size);
    lock.lock();
    difference_ = difference;
    comparing_ = false;
    changed_.notify_all();
  }
}

void BlockComparer::Stop() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.WaitForThreadEnd();
}

}  // namespace vorx::transfer
