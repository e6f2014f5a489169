#include "support/threads/event.h"

namespace vorx {

void Event::Set() {
  const std::lock_guard lock(mutex_);
  set_ = true;
  changed_.notify_all();  // under the lock, since a woken thread may destroy the event
}

void Event::Clear() {
  const std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::IsSet() const {
  const std::lock_guard lock(mutex_);
  return set_;
}

bool Event::Wait(Milliseconds timeout, Clock& clock) {
  std::unique_lock lock(mutex_);
  if (!clock.WaitFor(changed_, lock, timeout, [this] { return set_; })) return false;
  if (reset_ == Reset::Automatic) set_ = false;
  return true;
}

}  // namespace vorx
