#pragma once

#include "contracts/drive/task_runner.h"

namespace vorx {

// In milliseconds.
inline constexpr int32_t kBlockAccessTimeout = 120000;

// Runs one task to its end, without progress. A failure goes to the error list.
DriveError CloseSessionPerformStep(CDRDriver& driver, TaskKind kind, uint32_t parameter = 0);

}  // namespace vorx
