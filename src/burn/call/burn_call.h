#pragma once

#include "core/devices/recorder_info.h"
#include "vorx/burn.h"

namespace vorx {

// VorxBurn. Every pointer may be null.
int32_t Burn(CRecorderInfo* device, int32_t format, const void* record, uint32_t flags,
             int32_t speed, const VORX_PROGRESS* progress);

}  // namespace vorx
