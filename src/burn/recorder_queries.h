// What a burn asks of its recorders and their discs. Sizes are in blocks and speeds in KB/s.
#pragma once

#include <algorithm>
#include <optional>

#include "core/recorders/recorder_array.h"

namespace vorx {

// `test` takes the property's value.
template <typename Test>
int CountRecorders(const CRecArray& recorders, DriveProperty property, Test test) {
  return static_cast<int>(std::ranges::count_if(
      recorders, [&](const auto& status) { return test(status->driver().GetProperty(property)); }));
}

// Those for which the property is not 0.
int CountRecorders(const CRecArray& recorders, DriveProperty property);
bool AllRecordersHave(const CRecArray& recorders, DriveProperty property);
void SetOnAllRecorders(const CRecArray& recorders, DriveProperty property, int32_t value);

// Null when there is only the image recorder.
CRecorderStatus* FindFirstRealRecorder(const CRecArray& recorders);

bool HasDiscFlag(CDRDriver& driver, int32_t flags);
// NONE when it cannot be told.
DISC_MEDIA_TYPE GetMediumInDrive(CDRDriver& driver);

// Whether the value stands for "as fast as possible".
bool IsFastestSpeed(int32_t speed);

// `wanted` when all real recorders have it; else the slowest common speed above it, or the fastest.
// 0 when they have none in common.
int32_t GetCommonWriteSpeed(const CRecArray& recorders, int32_t wanted);

// The nearest multiple of the medium's 1x.
int32_t SpeedToSpeedFactor(int32_t speed, CDRDriver& driver);

// With `adjust`, a drive that is set to a short lead-out counts the blocks that this saves.
std::optional<DiscCapacity> GetDiscCapacityAdjusted(CDRDriver& driver, bool adjust,
                                                    int32_t session_count);

struct DiscUsage {
  int32_t free = 0;  // 0 for an overfull disc
  int32_t used = 0;
};
std::optional<DiscUsage> GetDiscFreeAndUsedBlocks(CDRDriver& driver, DISC_MEDIA_TYPE medium);

}  // namespace vorx
