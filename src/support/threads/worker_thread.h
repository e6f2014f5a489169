#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/errors/error.h"
#include "support/threads/event.h"

namespace vorx {

// A named thread whose error entries reach its owner: they join the owner's list at the moment the
// owner sees the thread's end. An exception that leaves the body becomes a fatal entry.
//
// One thread at a time may use the object. Make it the last member of whatever its body uses, so
// that it is waited for before the others are destroyed.
class WorkerThread {
 public:
  WorkerThread(std::u16string name, std::function<void()> body);
  ~WorkerThread();  // waits for the end
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs the body on a new thread. False, with an error entry, when the system has none to give or
  // the end of the previous run has not been waited for.
  bool StartThread();

  // True when no run is under way any more. The time is real time, whatever GetClock() is.
  bool WaitForThreadEnd(Milliseconds timeout = kWaitForever);

  // Whether the last run, once waited for, ended in an exception.
  bool HasFailed() const { return failed_; }

  // Whether the caller is the body.
  bool IsCurrentThread() const;

  // The calling worker's name; empty on any other thread.
  static std::u16string GetCurrentName();

 private:
  void Run();
  void Fail(std::string_view reason);

  const std::u16string name_;
  const std::function<void()> body_;
  Event ended_;
  std::vector<CErrorClone> errors_;
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace vorx
