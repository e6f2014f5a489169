// The record that describes a disc to the caller.
#pragma once

#include <cstdint>
#include <functional>

#include "core/devices/recorder_info.h"
#include "core/tracked_memory.h"
#include "vorx/devices.h"

namespace vorx {

// Answers the file-system bits of VORX_TRACK_INFO.flags for the data track with that index.
using FileSystemProbe = std::function<uint32_t(CDRDriver&, const CTrackInfo&, int32_t index)>;

// `flags` are VORX_READ_ bits; the recorder must have a connection. Null without a readable disc;
// why a drive is not ready is kept as the last drive error.
TrackedPtr<VORX_DISC_INFO> ReadDiscInfo(CRecorderInfo& recorder, uint32_t flags,
                                        const FileSystemProbe& probe = {});

// 0 for a disc without tracks.
uint32_t ComputeFreeDbDiscId(const CTrackInfo& disc);

// A BD-R formatted for pseudo-overwrite, once its tracks are laid out for it and no room is kept
// back, holds one file system in its first track that each session makes grow.
bool KeepsOneGrowingFileSystem(CDRDriver& driver, const CTrackInfo& disc, DISC_MEDIA_TYPE medium);

}  // namespace vorx
