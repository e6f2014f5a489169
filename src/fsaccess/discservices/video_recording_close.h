// Closing and reopening rewritable DVDs that video recorders write. Each call holds the drive for
// its whole run, on the caller's thread, and releases it on every path.
#pragma once

#include <cstdint>

#include "vorx/video_recording.h"

namespace vorx {

class CRecorderInfo;

// Closes the last session, and with `finalize` the disc. The callback hears 0, 2, the progress of
// the drive's work as its expected time passes, and 100.
bool FinalizeVideoRecordingDisc(CRecorderInfo* device, bool finalize,
                                VORX_VR_PROGRESS_CALLBACK callback, intptr_t user);

// Opens a finalized DVD-RW in restricted overwrite for further recording: the drive lets the
// session grow again. The callback hears 0, 1, 2, 5 and 100. A disc whose UDF file system would
// have to be rebuilt first (several volumes, or none that keeps a space bitmap) is refused before
// anything is written.
bool UnfinalizeVideoRecordingDisc(CRecorderInfo* device, VORX_VR_PROGRESS_CALLBACK callback,
                                  intptr_t user);

// Whether the last session of the disc is closed.
bool IsVideoRecordingDiscFinalized(CRecorderInfo* device);

// From now on the services use the values of HD DVD-VR; nothing switches them back.
void SelectHdDvdVideoRecording();
bool IsHdDvdVideoRecording();

}  // namespace vorx
