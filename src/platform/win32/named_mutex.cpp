#include "platform/named_mutex.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace vorx::platform {

struct NamedMutex::State {
  ~State() {
    if (handle) CloseHandle(handle);
  }

  HANDLE handle = nullptr;
};

NamedMutex::NamedMutex(const std::u16string& name, bool take_if_new)
    : state_(std::make_shared<State>()) {
  state_->handle = CreateMutexW(nullptr, take_if_new, name.empty() ? nullptr : AsWide(name));
}

bool NamedMutex::Lock(std::chrono::milliseconds timeout) {
  const DWORD result =
      WaitForSingleObject(state_->handle, std::clamp<int64_t>(timeout.count(), 0, INFINITE));
  // A mutex whose owner ended without releasing it passes to the waiter all the same.
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

bool NamedMutex::Unlock() { return ReleaseMutex(state_->handle); }

}  // namespace vorx::platform
