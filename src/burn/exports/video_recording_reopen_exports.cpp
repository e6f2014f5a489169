/*
 * Reopens a finalized video recording disc through UnfinalizeVideoRecordingDisc and reduces the
 * answer to two codes, with an exception counted as VORX_VR_FAILED.
 */
#include "burn/video_manager/video_recording_reopen.h"
#include "core/devices/device_handle.h"
#include "core/export_guard.h"
#include "vorx/video_recording.h"

using namespace vorx;

int32_t VorxDVDMRWVRUnFinalizeDisc(VORX_DEVICE_HANDLE device, VORX_VR_PROGRESS_CALLBACK callback,
                                   intptr_t user) {
  return GuardExport(VORX_VR_FAILED, [&] {
    return UnfinalizeVideoRecordingDisc(FromHandle(device), callback, user) ? VORX_VR_OK
                                                                            : VORX_VR_FAILED;
  });
}
