// What the burn call does around the burn itself. `flags` are VORX_BURN_ flags.
#pragma once

#include <optional>

#include "core/devices/recorder_info.h"
#include "core/recorders/burn_settings.h"

namespace vorx {

void ApplyBurnFlagsToSettings(uint32_t flags, BurnSettings& settings, int32_t copy_count);

// Forgets earlier errors and makes the device the recorder of the burn in progress. False, after an
// error entry, for one that cannot write.
bool PrepareRecorderForBurn(CRecorderInfo& device, uint32_t flags);

// In KB/s; -1 for the fastest. Unless it is `in_kilobytes`, `speed` is a multiple of the media's
// 1x.
int32_t ResolveWriteSpeed(CRecorderInfo& device, DISC_MEDIA_TYPE media, int32_t speed,
                          bool in_kilobytes);

// The value for DriveProperty::BookTypeMode; none when it is to stay.
std::optional<int32_t> DeriveModeByteFromBurnFlags(bool dvd_video, uint32_t flags);

// Keeps the burn's report for VorxGetErrorLog, then empties the error list. No recorder is in
// progress afterwards, unless `of_another_burn` leaves that of a burn that still runs.
void StoreErrorLog(bool of_another_burn = false);

}  // namespace vorx
