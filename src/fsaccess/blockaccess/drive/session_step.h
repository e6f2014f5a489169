#pragma once

#include "contracts/drive/task_runner.h"

namespace vorx {

// In milliseconds.
inline constexpr int32_t kBlockAccessTimeout = 120000;

// Reopens a finalized DVD-RW in restricted overwrite for writing; the disc's blocks stay as they
// are.
inline constexpr FormatRequest kDvdRwQuickGrow{
    .profile = mmc::Profile::DvdRwOverwrite,
    .format_type = ToNumber(mmc::FormatType::DvdRwQuickGrow),
    .wait = true};

// Runs one task to its end, without progress. A failure goes to the error list.
DriveError CloseSessionPerformStep(CDRDriver& driver, TaskKind kind, uint32_t parameter = 0);

}  // namespace vorx
