// Time as waits see it. Code that waits for the world outside (a drive, a disc, a person) asks a
// Clock, so that a test can put in one that it drives. A wait for another thread's work does not.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace vorx {

using Milliseconds = std::chrono::milliseconds;
constexpr Milliseconds kWaitForever = Milliseconds::max();

// Any thread may call a clock.
class Clock {
 public:
  virtual ~Clock() = default;

  // The time since some fixed moment. It never steps back and never wraps.
  virtual Milliseconds Now() = 0;

  // As std::condition_variable::wait_for(): answers what `done` answered last.
  virtual bool WaitFor(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                       Milliseconds timeout, const std::function<bool()>& done) = 0;

  void SleepFor(Milliseconds duration);
};

Clock& RealClock();

// The clock of the engine and all modules: the real one, unless a ScopedClock lives.
Clock& GetClock();

// Makes GetClock() answer `clock`. It must outlive every thread that may be waiting on the clock.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace vorx
