// The threads and mutexes that a node makes for its robot driver.
#pragma once

#include <memory>

#include "foundation/threads/portable_thread.h"
#include "foundation/threads/sync_objects.h"
#include "robots/robot_driver.h"

namespace vorx {

class CRoboThread final : public IRoboThread {
 public:
  // Null when the system gives no thread.
  static std::unique_ptr<CRoboThread> Start(RoboThreadRoutine routine, void* argument);

  int32_t IsFinished(uint32_t* exit_code) override;

 private:
  explicit CRoboThread(std::shared_ptr<CThread> thread) : thread_(std::move(thread)) {}

  // Shared with the running routine, so that deleting this object leaves the thread running on.
  const std::shared_ptr<CThread> thread_;
};

class CRoboMutex final : public IRoboMutex {
 public:
  int32_t Lock(uint32_t timeout_ms) override;
  int32_t Unlock() override { return mutex_.Unlock(); }

 private:
  CWindowsMutex mutex_;
};

}  // namespace vorx
