// Erasing, formatting, and what else a disc needs before it can be written.
#pragma once

#include "modules/mmc/medium/medium.h"
#include "modules/mmc/recording/options.h"

namespace vorx::mmc {

// An overwritable disc keeps its format and is overwritten with zeros: all of it, or with Quick
// the part in which file systems begin.
void EraseDisc(Device& device, EraseMode mode, const RecordingOptions& options);
int32_t EstimateEraseSeconds(Device& device, EraseMode mode, int32_t speed);

void FormatDisc(Device& device, const FormatRequest& request);
FormatState ReadFormatState(Device& device);

// Formats an overwritable disc that is not formatted yet.
void EnsureFormatted(Device& device, Medium& medium, const RecordingOptions& options);

// After a quick erase a DVD-RW can only be written at once, and finalized. Erases such a disc in
// full, which loses nothing.
void EnsureIncremental(Device& device, const Medium& medium);

// Ends the work on an overwritable disc so that other drives can read it.
void SettleOverwritable(Device& device);

}  // namespace vorx::mmc
