#pragma once

#include "core/recorders/burn_context.h"

namespace vorx {

// Settles how the recorders write and whether the disc is closed, logs each change with its reason,
// and has the generator and the transfer engine prepare for it. `requested` are the caller's
// settings. Answers the mode that the recorders were switched to; throws BurnCDEx_t on failure.
WriteMode DecideWriteMode(IBurnContext& context, BurnSettings& requested);

// Gives the recorders the generator's layer break, if it has one.
void ApplyLayerBreak(IBurnContext& context);

}  // namespace vorx
