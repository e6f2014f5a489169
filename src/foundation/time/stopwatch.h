#pragma once

#include "support/threads/clock.h"

namespace vorx {

// Measures a time-out. With a limit of 0 it is switched off: it reads 0 and never expires.
class CStopwatch {
 public:
  explicit CStopwatch(Milliseconds limit, Clock& clock = GetClock()) : clock_(&clock) {
    Start(limit);
  }

  void Start(Milliseconds limit) {
    start_ = clock_->Now();
    limit_ = limit;
  }

  Milliseconds Elapsed() const { return IsEnabled() ? clock_->Now() - start_ : Milliseconds(0); }
  bool IsExpired() const { return IsEnabled() && Elapsed() >= limit_; }

 private:
  bool IsEnabled() const { return limit_ != Milliseconds(0); }

  Clock* clock_;
  Milliseconds start_;
  Milliseconds limit_;
};

}  // namespace vorx
