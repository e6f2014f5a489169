#pragma once

#include "support/threads/clock.h"

namespace vorx {

// A flag that threads can wait for.
class Event {
 public:
  enum class Reset {
    Manual,     // stays set until Clear()
    Automatic,  // each successful wait clears it
  };

  explicit Event(Reset reset = Reset::Manual) : reset_(reset) {}

  void Set();
  void Clear();
  bool IsSet() const;

  // False when the time ran out first.
  bool Wait(Milliseconds timeout = kWaitForever, Clock& clock = GetClock());

 private:
  const Reset reset_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace vorx
