/*
 * Runs a body on a thread and hands its errors to whoever waits for the end. Run() fills errors_
 * and failed_ and then sets ended_; WaitForThreadEnd() touches errors_ only after that event and
 * the join.
 */
#include "support/threads/worker_thread.h"

#include <system_error>
#include <utility>

#include "platform/format.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

// Set by Run() on the new thread, so it stays null on threads that no WorkerThread started.
thread_local const WorkerThread* current_worker = nullptr;

}  // namespace

WorkerThread::WorkerThread(std::u16string name, std::function<void()> body)
    : name_(std::move(name)), body_(std::move(body)) {}

WorkerThread::~WorkerThread() { WaitForThreadEnd(); }

bool WorkerThread::StartThread() {
  // Stays joinable after the body has returned, until WaitForThreadEnd() joins it.
  if (thread_.joinable()) {
    AddVisibleError(FormatStringW(u"The thread %s has been started already", name_));
    return false;
  }
  // Cleared before the thread exists; later, it could wipe out the end of a short run.
  ended_.Clear();
  failed_ = false;
  try {
    thread_ = std::thread(&WorkerThread::Run, this);
    return true;
  } catch (const std::system_error& error) {
    AddVisibleError(FormatStringW(u"The thread %s cannot be started: %s", name_, error.what()));
    return false;
  }
}

bool WorkerThread::WaitForThreadEnd(Milliseconds timeout) {
  // A body that waited for its own end would never reach it.
  if (IsCurrentThread()) return false;
  if (!thread_.joinable()) return true;
  // The event supplies the time-out that join() lacks.
  if (!ended_.Wait(timeout, RealClock())) return false;
  thread_.join();
  if (!errors_.empty()) ERRMyList().Append(std::exchange(errors_, {}));
  return true;
}

bool WorkerThread::IsCurrentThread() const { return current_worker == this; }

std::u16string WorkerThread::GetCurrentName() {
  return current_worker ? current_worker->name_ : std::u16string();
}

void WorkerThread::Run() {
  current_worker = this;
  try {
    body_();
  } catch (const std::exception& error) {
    Fail(error.what());
  } catch (...) {
    Fail("unknown exception");
  }
  // Must come after the handlers, so that an entry from Fail() goes along, and before Set(), which
  // lets the owner go on.
  errors_ = ERRReleaseMyList();
  ended_.Set();
}

void WorkerThread::Fail(std::string_view reason) {
  failed_ = true;
  ERRAdd(CTextError(FormatStringW(u"The thread %s failed: %s", name_, reason), u"WorkerThread",
                    __LINE__, /*detail_only=*/false, {}, /*fatal=*/true));
}

}  // namespace vorx
