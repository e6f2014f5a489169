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
/* Opens a finalized disc for further recording. A UDF volume with a space bitmap takes in the room
 * behind its partition; any other is rebuilt: its files keep their blocks, and new structures with
 * a space bitmap take the place of the old ones in front of the first file. A volume that cannot
 * be rebuilt is refused before anything is written. The callback may be null. */
VORX_API int32_t VorxDVDMRWVRUnFinalizeDisc(VORX_DEVICE_HANDLE device,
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

/* Flags of the finalize functions. */
enum {
  VORX_TEMPVMGI_WRITE_MANAGER = 0x1, /* write the temporary video manager first */
  VORX_TEMPVMGI_CLOSE_SESSION = 0x2  /* close the session only, not the disc */
};
/* A further answer of the finalize functions: a write of the video manager failed, and the disc
 * was not closed. */
enum { VORX_VR_WRITE_FAILED = 9 };

/* Closes the disc (or with VORX_TEMPVMGI_CLOSE_SESSION the session), and with
 * VORX_TEMPVMGI_WRITE_MANAGER first writes a temporary video manager that ends at block 12272: the
 * given VIDEO_TS.IFO, which is also the backup, and VIDEO_TS.VOB, in front of the title sets that
 * the disc's VIDEO_TS holds. Without an IFO (null or of size 0) the disc's own VIDEO_TS.IFO is
 * taken, and no VOB; where there is none, nothing is written and the answer is VORX_VR_FAILED. A
 * null VOB or a VOB size of 0 means none. The data stays the caller's. The volume name is 8-bit
 * text in the system's code page for ISO 9660, and wide text for Joliet and UDF. */
VORX_API int32_t VorxTEMPVMGIServicesFinalizeMediumEx(VORX_DEVICE_HANDLE device,
                                                      const VORX_PROGRESS* progress, uint32_t flags,
                                                      const char* volume_name,
                                                      const VORX_WCHAR* wide_volume_name,
                                                      const void* ifo, uint64_t ifo_size,
                                                      const void* vob, uint64_t vob_size);
/* The same with the volume name as wide text only. */
VORX_API int32_t VorxTEMPVMGIServicesFinalizeMedium(VORX_DEVICE_HANDLE device,
                                                    const VORX_PROGRESS* progress, uint32_t flags,
                                                    const VORX_WCHAR* volume_name, const void* ifo,
                                                    uint64_t ifo_size, const void* vob,
                                                    uint64_t vob_size);
/* Opens a DVD-RW finalized with a temporary video manager for further recording: the video
 * manager is cleared, and the UDF volume's anchors at the end of the disc are erased. */
VORX_API int32_t VorxTEMPVMGIServicesUnfinalizeMedium(VORX_DEVICE_HANDLE device);

#endif
