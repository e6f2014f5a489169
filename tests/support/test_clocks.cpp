/*
 * Implements waiting for two clocks that tests control. One jumps to the end of a timed wait; the
 * other records each wait's deadline, under a mutex of its own, so that a test can move the time
 * and learn when threads wait again.
 */
#include "tests/support/test_clocks.h"

namespace vorx::test {

bool JumpingClock::WaitFor(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                           Milliseconds timeout, const std::function<bool()>& done) {
  if (timeout == kWaitForever) return RealClock().WaitFor(changed, lock, timeout, done);
  // A condition that already holds costs no time. Otherwise a wait of 50 from time 100 ends at
  // 150, with the caller's lock held throughout.
  if (done()) return true;
  Advance(timeout);
  return done();
}

Milliseconds ManualClock::Now() {
  const std::lock_guard lock(mutex_);
  return now_;
}

bool ManualClock::WaitFor(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                          Milliseconds timeout, const std::function<bool()>& done) {
  std::unique_lock own_lock(mutex_);
  const Milliseconds deadline = timeout == kWaitForever ? kWaitForever : now_ + timeout;
  const auto registered = deadlines_.insert(deadline);
  waiters_changed_.notify_all();
  // Now() locks the same mutex, so polling with it held would deadlock.
  own_lock.unlock();

  // Advance() cannot take the waiter's lock to wake it, so the waiter looks at the time by itself.
  while (!done() && Now() < deadline) changed.wait_for(lock, Milliseconds(1));

  own_lock.lock();
  // Erases by position: by value, equal deadlines of other threads would go too.
  deadlines_.erase(registered);
  own_lock.unlock();
  return done();
}

void ManualClock::Advance(Milliseconds step) {
  const std::lock_guard lock(mutex_);
  now_ += step;
}

void ManualClock::AwaitWaiters(size_t count) {
  std::unique_lock lock(mutex_);
  waiters_changed_.wait(lock, [&] {
    // Counts deadlines later than now. At time 100, the deadlines 100, 150 and 150 count as 2, so
    // a thread whose time has run out but which has not yet noticed is left out.
    return size_t(std::distance(deadlines_.upper_bound(now_), deadlines_.end())) >= count;
  });
}

bool ManualClock::AwaitWaitersFor(std::chrono::seconds patience, size_t count) {
  std::unique_lock lock(mutex_);
  return waiters_changed_.wait_for(lock, patience, [&] {
    return size_t(std::distance(deadlines_.upper_bound(now_), deadlines_.end())) >= count;
  });
}

}  // namespace vorx::test
