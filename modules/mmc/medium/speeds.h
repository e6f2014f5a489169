// Speeds in the engine's KB/s: 150 for 1x on CD, 1385 on DVD and 4495 on Blu-ray. A drive counts
// the raw 176.4 kB/s of a CD instead.
#pragma once

#include "modules/mmc/medium/profiles.h"
#include "modules/mmc/protocol/device.h"

namespace vorx::mmc {

// For a set of media, that of its most common member.
int32_t SingleSpeed(DISC_MEDIA_TYPE media);

// `media` is what is in the drive; an empty drive answers for CD. The list has the fastest first.
std::vector<int32_t> ReadWriteSpeedList(Device& device, DISC_MEDIA_TYPE media);
int32_t ReadCurrentWriteSpeed(Device& device, DISC_MEDIA_TYPE media);
int32_t ReadMaxReadSpeed(Device& device, DISC_MEDIA_TYPE media);

// A speed of 0 or below is the fastest, as is kMaxSpeed.
void SetSpeeds(Device& device, const MediumKind& kind, int32_t read, int32_t write);

}  // namespace vorx::mmc
