// Reopening a finalized rewritable DVD that a video recorder wrote, so that its UDF volume can grow
// again. Runs on the caller's thread and holds the drive for its whole run.
#pragma once

#include <cstdint>

#include "vorx/video_recording.h"

namespace vorx {

class CRecorderInfo;

// The drive lets the session grow. A UDF volume with a space bitmap is left as it is; any other
// (several volumes, or none that keeps a bitmap) is rebuilt: a new file system with the same tree,
// whose files keep their blocks, replaces the old one's structures in front of the first file,
// takes in the rest of the track and records which blocks are free. The callback hears 0, 1, 2,
// 5, and for a rebuild the progress of the writing up to 95, 97 and 99; 100 in every case.
bool UnfinalizeVideoRecordingDisc(CRecorderInfo* device, VORX_VR_PROGRESS_CALLBACK callback,
                                  intptr_t user);

}  // namespace vorx
