/* Discs that video recorders write. Plain C.
 *
 * Each function holds the drive for as long as it runs, and answers VORX_VR_OK or VORX_VR_FAILED
 * unless it says otherwise. */
#ifndef VORX_VIDEO_RECORDING_H
#define VORX_VIDEO_RECORDING_H

#include "vorx/burn.h"
#include "vorx/devices.h"

enum { VORX_VR_OK = 0, VORX_VR_FAILED = 3 };

/* Hears how far a long step has come, in percent; `user` is the caller's value. */
typedef int32_t(VORX_CDECL* VORX_VR_PROGRESS_CALLBACK)(intptr_t user, int32_t percent);

/* Rewritable DVDs recorded in the video-recording way (DVD-RW in restricted overwrite). */

/* Closes the last session so that other players read the disc; with `finalize` non-zero, the disc.
 * The callback may be null. */
VORX_API int32_t VorxDVDMRWVRFinalizeDisc(VORX_DEVICE_HANDLE device, int32_t finalize,
                                          VORX_VR_PROGRESS_CALLBACK callback, intptr_t user);
/* 1 when the last session is closed, else 0. */
VORX_API int32_t VorxDVDMRWVRIsDiscFinalized(VORX_DEVICE_HANDLE device);
/* From now on, for the rest of the process, the services take HD DVD-VR media. Answers 1. */
VORX_API int32_t VorxSetHDDVDVRMode(void);

/* DVD+R whose start a recorder remaps through tables near the end of what it wrote. `context` must
 * not be null; it is not used otherwise. */

/* Reserves the remapped area at the start of a blank disc for the next recording. */
VORX_API int32_t VorxDVDPRVRPrepareMedium(VORX_DEVICE_HANDLE device);
/* Writes the remapped start where it stands for, so that any reader sees it, then closes the disc.
 * The NoHCB form closes it without the padding that old players need. */
VORX_API int32_t VorxDVDPRVRFixateVideoSession(VORX_DEVICE_HANDLE device, void* context);
VORX_API int32_t VorxDVDPRVRFixateVideoSessionNoHCB(VORX_DEVICE_HANDLE device, void* context);
/* The number of recording states that the disc remembers; 0 for none and on failure. */
VORX_API uint32_t VorxDVDPRVRGetNumVideoRecordings(VORX_DEVICE_HANDLE device, void* context);
/* Makes recording state `recording` current again, counted from 0 (or the newest one below it
 * where the disc skipped it); a larger number repeats the newest. */
VORX_API int32_t VorxDVDPRVRRestoreVideoRecording(VORX_DEVICE_HANDLE device, void* context,
                                                  uint32_t recording);

/* DVD-R and DVD-RW that a recorder writes bit by bit and that get a temporary video manager at
 * their start when they are finalized. Only `on_percent` and `user_data` of the progress record are
 * used; it may be null. */

/* Reserves the start of a DVD-R; quick-formats a DVD-RW for overwriting and clears its start. */
VORX_API int32_t VorxTEMPVMGIServicesPrepareMedium(VORX_DEVICE_HANDLE device,
                                                   const VORX_PROGRESS* progress);

#endif
