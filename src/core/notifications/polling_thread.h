#pragma once

#include <functional>

#include "contracts/drive/drive_driver.h"
#include "support/threads/worker_thread.h"

namespace vorx {

// Whether another program holds the drive, or this one has marked it busy, as an erase does.
bool IsDriveBusy(CDRDriver* driver);

// Runs `poll` at once and then every few seconds. The destructor waits for a running round.
class CAPINotifyPollingThread {
 public:
  static constexpr Milliseconds kInterval{4000};

  explicit CAPINotifyPollingThread(std::function<void()> poll);
  ~CAPINotifyPollingThread() { RequestStop(); }

  bool Start() { return thread_.StartThread(); }
  void RequestStop() { stop_.Set(); }

 private:
  void Run();

  const std::function<void()> poll_;
  Event stop_;
  WorkerThread thread_;
};

}  // namespace vorx
