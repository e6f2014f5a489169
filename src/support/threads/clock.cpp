/*
 * Provides the steady clock and the switch that puts another in its place. A null `replacement`
 * stands for the real clock.
 */
#include "support/threads/clock.h"

#include <atomic>

namespace vorx {
namespace {

class SteadyClock final : public Clock {
 public:
  Milliseconds Now() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<Milliseconds>(now);
  }

  bool WaitFor(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
               Milliseconds timeout, const std::function<bool()>& done) override {
    // Adding the largest duration to the present time would overflow, so an endless wait takes the
    // call without a deadline.
    if (timeout != kWaitForever) return changed.wait_for(lock, timeout, done);
    changed.wait(lock, done);
    return true;
  }
};

SteadyClock real_clock;  // made at load, to outlast the application's exit handlers
std::atomic<Clock*> replacement = nullptr;

}  // namespace

// Nothing notifies `never`, so only the time-out ends the wait. Going through WaitFor() lets a
// replacement clock decide how long a sleep lasts.
void Clock::SleepFor(Milliseconds duration) {
  std::mutex mutex;
  std::condition_variable never;
  std::unique_lock lock(mutex);
  WaitFor(never, lock, duration, [] { return false; });
}

Clock& RealClock() { return real_clock; }

Clock& GetClock() {
  Clock* const clock = replacement;
  return clock ? *clock : RealClock();
}

// Keeping the previous clock lets scopes nest, provided they end in reverse order.
ScopedClock::ScopedClock(Clock& clock) : previous_(replacement.exchange(&clock)) {}

ScopedClock::~ScopedClock() { replacement = previous_; }

}  // namespace vorx
