/* Discs that video recorders write. Plain C.
 *
 * Each function holds the drive for as long as it runs, and answers VORX_VR_OK or VORX_VR_FAILED
 * unless it says otherwise. */
#ifndef VORX_VIDEO_RECORDING_H
#define VORX_VIDEO_RECORDING_H

#include "vorx/devices.h"

enum { VORX_VR_OK = 0, VORX_VR_FAILED = 3 };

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

#endif
