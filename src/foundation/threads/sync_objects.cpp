/*
 * Implements the waiting and counting behind the lock interface, and a scoped holder that
 * remembers whether it has the lock, so that locking twice takes it once.
 */
#include "foundation/threads/sync_objects.h"

namespace vorx {

bool Semaphore::Lock(Milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!RealClock().WaitFor(released_, lock, timeout, [this] { return count_ > 0; })) return false;
  --count_;
  return true;
}

bool Semaphore::Unlock() {
  const std::lock_guard lock(mutex_);
  if (count_ >= maximum_) return false;
  ++count_;
  released_.notify_one();
  return true;
}

bool CriticalSection::Lock(Milliseconds) {
  mutex_.lock();
  return true;
}

bool CriticalSection::Unlock() {
  mutex_.unlock();
  return true;
}

bool SingleLock::Lock(Milliseconds timeout) {
  if (!locked_) locked_ = object_ && object_->Lock(timeout);
  return locked_;
}

bool SingleLock::Unlock() {
  // locked_ implies a non-null object. If the object refuses, locked_ stays true and the
  // destructor tries again.
  if (!locked_ || !object_->Unlock()) return false;
  locked_ = false;
  return true;
}

}  // namespace vorx
