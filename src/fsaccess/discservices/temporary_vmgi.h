// Preparing a DVD for a video recorder that writes it bit by bit and, at the end, puts a temporary
// video manager at its start. Runs on the caller's thread and holds the drive while it runs.
#pragma once

#include "vorx/burn.h"

namespace vorx {

class CRecorderInfo;

// A DVD-R gets the start of the disc reserved; a DVD-RW is quick-formatted for overwriting and its
// start cleared. The progress record may be null.
bool PrepareTemporaryVmgiMedium(CRecorderInfo* device, const VORX_PROGRESS* progress);

}  // namespace vorx
