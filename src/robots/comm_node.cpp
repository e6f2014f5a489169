#include "robots/comm_node.h"

#include <new>

#include "contracts/drive/drive_driver.h"
#include "robots/robot_threads.h"
#include "support/threads/clock.h"

namespace vorx {

void CRoboCommNode::MoveTray(int32_t open) {
  if (!drive_) return;
  if (open) {
    drive_->Eject(/*immediate=*/false);
  } else {
    drive_->Load(/*immediate=*/false);
  }
}

IRoboThread* CRoboCommNode::CreateRoboThread(RoboThreadRoutine routine, void* argument) {
  return CRoboThread::Start(routine, argument).release();
}

IRoboMutex* CRoboCommNode::CreateRoboMutex() { return new (std::nothrow) CRoboMutex; }

void CRoboCommNode::SleepMs(uint32_t milliseconds) {
  GetClock().SleepFor(Milliseconds(milliseconds));
}

uint32_t CRoboCommNode::GetTickCountMs() { return static_cast<uint32_t>(GetClock().Now().count()); }

const char16_t* CRoboCommNode::GetStatusText(const std::u16string& /*key*/) {
  status_text_.clear();
  return status_text_.c_str();
}

}  // namespace vorx
