// Runs the long steps that close or format a disc.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "contracts/drive/drive_driver.h"
#include "contracts/progress.h"

namespace vorx {

enum class TaskKind : int32_t {
  None = 3,
  CloseOpenSession = 4,  // as CloseSession, for a caller that names no way of closing
  Format = 11,           // the parameter is FORMAT UNIT's format type
  CloseTrack = 16,       // the parameter is the track's number
  CloseSession = 17,
  CloseDisc = 18,
  CloseDiscPadded = 19,
};

struct CTaskAction {
  TaskKind kind = TaskKind::None;
  CDRDriver* driver = nullptr;
  std::u16string name;  // for the error log
  uint32_t parameter = 0;
  bool release_medium = true;  // whether the runner unlocks the tray that it locked

  // The runner's answers.
  bool medium_left_locked = false;
  DriveError result = DriveError::Ok;
};

struct CTaskActionArray {
  std::vector<CTaskAction> actions;
  // Drives do not say how far they have come, so progress is the time against this estimate.
  std::chrono::milliseconds expected_duration{0};
  CAbstractUnspecProgress* progress = nullptr;
};

// Runs the actions in order on the calling thread, each with its tray locked. None can be aborted.
void ExecuteActions(CTaskActionArray& tasks);

}  // namespace vorx
