#include "fsaccess/blockaccess/drive/session_step.h"

namespace vorx {

DriveError CloseSessionPerformStep(CDRDriver& driver, TaskKind kind, uint32_t parameter) {
  CTaskActionArray tasks;
  tasks.actions.push_back({.kind = kind,
                           .driver = &driver,
                           .name = u"CloseSessionPerformStep",
                           .parameter = parameter,
                           .release_medium = false});
  driver.SetTimeout(kBlockAccessTimeout);
  ExecuteActions(tasks);

  const CTaskAction& action = tasks.actions.front();
  if (action.medium_left_locked) driver.LockMedium(false);
  if (action.result != DriveError::Ok) driver.ReportError(u"SessionUtils", 50, action.result);
  driver.SetTimeout(kBlockAccessTimeout);
  return action.result;
}

}  // namespace vorx
