// Clocks for tests. Each is the process's clock (GetClock()) while it lives.
#pragma once

#include <atomic>
#include <set>

#include "support/threads/clock.h"

namespace vorx::test {

// A wait that is not over at once takes no real time: the clock jumps to its end. Only a wait
// without a time limit really waits.
class JumpingClock final : public Clock {
 public:
  Milliseconds Now() override { return Milliseconds(now_); }
  bool WaitFor(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
               Milliseconds timeout, const std::function<bool()>& done) override;

  void Advance(Milliseconds step) { now_ += step.count(); }

 private:
  std::atomic<int64_t> now_ = 0;
  ScopedClock installed_{*this};
};

// Time stands still until the test moves it. For threads that poll.
class ManualClock final : public Clock {
 public:
  Milliseconds Now() override;
  bool WaitFor(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
               Milliseconds timeout, const std::function<bool()>& done) override;

  void Advance(Milliseconds step);

  // Returns once `count` threads are in a wait whose time has not run out. Called after Advance(),
  // that is when a polling thread has finished its round.
  void AwaitWaiters(size_t count = 1);
  // The same, for at most `patience` of real time: false when the threads did not come.
  bool AwaitWaitersFor(std::chrono::seconds patience, size_t count = 1);

 private:
  std::mutex mutex_;
  std::condition_variable waiters_changed_;
  Milliseconds now_{0};
  std::multiset<Milliseconds> deadlines_;
  ScopedClock installed_{*this};
};

}  // namespace vorx::test
