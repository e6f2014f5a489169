/*
 * Runs a routine on a detached thread and ties it to its CThread through three events. Create()
 * waits for the start, Run() waits to be resumed before it calls the routine, and GetExitCode()
 * waits for the end before it reads the result.
 */
#include "foundation/threads/portable_thread.h"

#include <system_error>
#include <thread>

#include "platform/process.h"
#include "support/errors/error_list.h"

namespace vorx {
namespace {

thread_local CThread* current_thread = nullptr;

}  // namespace

std::shared_ptr<CThread> CThread::Create(Routine routine, int priority, bool suspended) {
  const std::shared_ptr<CThread> thread(new CThread);
  try {
    // The lambda shares ownership, so the object outlives a caller that drops its pointer.
    std::thread([thread, routine = std::move(routine)] { thread->Run(routine); }).detach();
  } catch (const std::system_error&) {
    return nullptr;
  }
  // From here on id_ is set, which SetPriority() needs.
  thread->started_.Wait(kWaitForever, RealClock());
  if (priority != 0) thread->SetPriority(priority);
  if (!suspended) thread->Resume();
  return thread;
}

CThread* CThread::GetCurrentThreadObject() { return current_thread; }

bool CThread::SetPriority(int priority) {
  return !ended_.IsSet() && platform::SetPriorityOfThread(id_, priority);
}

std::optional<int32_t> CThread::GetExitCode(Milliseconds timeout) {
  if (!ended_.Wait(timeout, RealClock())) return std::nullopt;
  return exit_code_;
}

void CThread::Run(const Routine& routine) {
  current_thread = this;
  id_ = platform::CurrentThreadId();
  started_.Set();
  resumed_.Wait(kWaitForever, RealClock());
  exit_code_ = routine();
  // Comes before ended_, so whoever sees the end finds the entries already released.
  ERRReleaseMyList();
  ended_.Set();
}

}  // namespace vorx
