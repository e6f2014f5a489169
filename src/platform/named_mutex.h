#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace vorx::platform {

// A recursive mutex that all objects of the same name share: across the session on Windows, within
// the process on Linux. Without a name it is the object's own.
class NamedMutex {
 public:
  // `take_if_new` locks the mutex unless it existed already.
  NamedMutex(const std::u16string& name, bool take_if_new);

  // True only when the caller now holds it. The greatest time-out means no limit.
  bool Lock(std::chrono::milliseconds timeout);
  // False when the caller does not hold it.
  bool Unlock();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vorx::platform
