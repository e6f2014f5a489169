#pragma once

#include "contracts/drive/disc_stamp.h"
#include "core/devices/recorder_info.h"
#include "vorx/burn.h"

namespace vorx {

// VorxWaitForDisc: the wait of a burn, without a burn.
bool WaitForDisc(CRecorderInfo& device, VORX_MEDIA_TYPE media, uint32_t burn_flags,
                 const IDiscStamp* stamp, bool needs_empty);

}  // namespace vorx
