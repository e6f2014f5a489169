#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "support/threads/event.h"

namespace vorx {

// A thread that runs on by itself: nobody has to wait for it, and its error entries end with it.
// The object lives while the routine runs or somebody holds it. Where there is an owner who waits,
// use WorkerThread.
class CThread {
 public:
  using Routine = std::function<int32_t()>;  // answers the exit code; must not throw

  // Null when the thread cannot be started. A suspended thread waits for Resume().
  static std::shared_ptr<CThread> Create(Routine routine, int priority = 0, bool suspended = false);

  // The object of the calling thread; null on a thread that Create() did not start.
  static CThread* GetCurrentThreadObject();

  void Resume() { resumed_.Set(); }
  // As platform::SetPriorityOfThread().
  bool SetPriority(int priority);
  // Waits up to `timeout` for the routine's result; nothing while it runs.
  std::optional<int32_t> GetExitCode(Milliseconds timeout = {});

 private:
  CThread() = default;
  void Run(const Routine& routine);

  Event started_;
  Event resumed_;
  Event ended_;
  uint32_t id_ = 0;
  int32_t exit_code_ = 0;
};

using CWindowsThread = CThread;  // one class serves every system

}  // namespace vorx
