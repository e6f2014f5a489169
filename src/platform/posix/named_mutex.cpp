#include "platform/named_mutex.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace vorx::platform {

struct NamedMutex::State {
  std::mutex mutex;
  std::condition_variable released;
  std::thread::id owner;
  int depth = 0;

  // Made at load, to outlast the application's exit handlers.
  static inline std::mutex names_mutex;
  static inline std::map<std::u16string, std::weak_ptr<State>> names;
};

NamedMutex::NamedMutex(const std::u16string& name, bool take_if_new) {
  const std::lock_guard lock(State::names_mutex);
  auto& names = State::names;
  std::erase_if(names, [](const auto& entry) { return entry.second.expired(); });
  if (const auto found = names.find(name); found != names.end()) state_ = found->second.lock();
  if (state_) return;

  state_ = std::make_shared<State>();
  if (take_if_new) Lock({});
  if (!name.empty()) names[name] = state_;
}

bool NamedMutex::Lock(std::chrono::milliseconds timeout) {
  State& state = *state_;
  const auto is_free = [&] {
    return state.depth == 0 || state.owner == std::this_thread::get_id();
  };
  std::unique_lock lock(state.mutex);
  if (timeout == timeout.max()) {
    state.released.wait(lock, is_free);
  } else if (!state.released.wait_for(lock, timeout, is_free)) {
    return false;
  }
  state.owner = std::this_thread::get_id();
  ++state.depth;
  return true;
}

bool NamedMutex::Unlock() {
  const std::lock_guard lock(state_->mutex);
  if (state_->depth == 0 || state_->owner != std::this_thread::get_id()) return false;
  if (--state_->depth == 0) state_->released.notify_one();
  return true;
}

}  // namespace vorx::platform
