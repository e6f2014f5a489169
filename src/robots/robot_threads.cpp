/*
 * Fits the portable thread and mutex to the interfaces that robot drivers use.
 */
#include "robots/robot_threads.h"

namespace vorx {

std::unique_ptr<CRoboThread> CRoboThread::Start(RoboThreadRoutine routine, void* argument) {
  std::shared_ptr<CThread> thread =
      CThread::Create([routine, argument] { return static_cast<int32_t>(routine(argument)); });
  if (!thread) return nullptr;
  return std::unique_ptr<CRoboThread>(new CRoboThread(std::move(thread)));
}

int32_t CRoboThread::IsFinished(uint32_t* exit_code) {
  const std::optional<int32_t> code = thread_->GetExitCode();
  const uint32_t reported = code ? static_cast<uint32_t>(*code) : kStillActive;
  if (exit_code) *exit_code = reported;
  // Judged by the number alone, so a routine that returns 259 itself reads as still running.
  return reported != kStillActive;
}

int32_t CRoboMutex::Lock(uint32_t timeout_ms) {
  // Taken as a plain number, kInfinite would end the wait after about 49.7 days.
  return mutex_.Lock(timeout_ms == kInfinite ? kWaitForever : Milliseconds(timeout_ms));
}

}  // namespace vorx
