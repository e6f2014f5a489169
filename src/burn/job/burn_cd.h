#pragma once

#include "contracts/compilation/compilation.h"
#include "contracts/drive/disc_stamp.h"
#include "contracts/progress.h"
#include "core/recorders/burn_settings.h"

namespace vorx {

// Turns a prepared compilation into written discs, on the calling thread. True when every copy was
// written, and verified where that was asked; otherwise the thread's error list says why. With a
// stamp, only the disc that bears it is written to. It leaves in `settings` what it changed of the
// speed, the write mode, closing and verification. It throws nothing.
bool BurnCD(CCompilation& compilation, BurnSettings& settings, CProgress& progress,
            const IDiscStamp* stamp);

}  // namespace vorx
