/* Writing a DVD-Video straight to a DVD, file by file, while the caller still makes the files.
 *
 * The caller describes the disc first: a container of VorxCreateFileSystemContainer with a folder
 * VIDEO_TS that holds every file of the video with the size it will have, and any other files
 * with their sources. VorxBurnAtOnce then writes it all in one call, reading each file from its
 * source or its producer. With the handle functions the caller delivers the video files itself,
 * in this order: VIDEO_TS.VOB; per title set its VOB files, its IFO and its BUP; VIDEO_TS.IFO
 * and VIDEO_TS.BUP last. Each open answers where its file lies on the disc, relative to
 * VIDEO_TS.IFO, which is how the caller fills in the addresses of the IFO files that it delivers
 * later: the engine changes no byte of them. The file system and the other files are written when
 * the handle is closed.
 *
 * A VOB above 0x3FFFF800 bytes goes on in the next VOB name. One handle is used by one thread at
 * a time. The progress functions run on the calling thread. */
#ifndef VORX_BURN_AT_ONCE_H
#define VORX_BURN_AT_ONCE_H

#include "vorx/burn.h"

typedef struct VORX_BURN_AT_ONCE {
  intptr_t reserved;
  /* 8-bit text: the folder for temporary files, or empty (or null) for the system's. When it has
   * too little room, VORX_DIALOG_BACKUP_TARGET asks for another one. */
  const char* buffer_folder;
  /* From VorxCreateFileSystemContainer; it stays the caller's and is not changed. */
  void* container;
} VORX_BURN_AT_ONCE;
VORX_ASSERT_SIZE(VORX_BURN_AT_ONCE, 12);

/* Results of the functions below. */
enum {
  VORX_BAO_OK = 0,
  VORX_BAO_INVALID = 2, /* no device, no record or container, or a recorder that cannot write */
  VORX_BAO_FAILED = 3,
  VORX_BAO_ABORTED = 6
};

/* Flags of VorxBAOCloseHandle. Either gives the disc up unfinished. */
enum { VORX_BAO_CLOSE_ABORTED = 1, VORX_BAO_CLOSE_FAILED = 2 };

typedef struct VORX_BAO* VORX_BAO_HANDLE;

/* `flags` are VORX_BURN_ flags, of which VORX_BURN_NO_EJECT, VORX_BURN_SPEED_IN_KB and
 * VORX_BURN_DISABLE_ABORT matter here; `speed` is as VorxBurn takes it. */
VORX_API int32_t VorxBurnAtOnce(VORX_DEVICE_HANDLE device, const VORX_BURN_AT_ONCE* parameters,
                                uint32_t flags, int32_t speed, const VORX_PROGRESS* progress);

/* Waits for the disc and lays it out. On success `*handle` is set; close it in any case with
 * VorxBAOCloseHandle. */
VORX_API int32_t VorxBAOCreateHandle(VORX_DEVICE_HANDLE device, const VORX_BURN_AT_ONCE* parameters,
                                     uint32_t flags, int32_t speed, const VORX_PROGRESS* progress,
                                     VORX_BAO_HANDLE* handle);
/* Closes the file that is open, and opens the file `name` (8-bit) of VIDEO_TS. `sector` (may be
 * null) receives its first block, relative to that of VIDEO_TS.IFO. */
VORX_API int32_t VorxBAOOpenFile(VORX_BAO_HANDLE handle, const char* name, uint32_t* sector);
/* A write to the disc takes whole blocks of 2048 bytes: `written` (may be null) tells how many
 * bytes were taken. */
VORX_API int32_t VorxBAOWriteToFile(VORX_BAO_HANDLE handle, const void* data, uint32_t size,
                                    uint32_t* written);
VORX_API int32_t VorxBAOCloseFile(VORX_BAO_HANDLE handle);
/* Without flags, writes the rest and closes the disc; a data file that fails still leaves a
 * closed disc, but the result says so. The handle is gone afterwards. */
VORX_API int32_t VorxBAOCloseHandle(VORX_BAO_HANDLE handle, uint32_t flags);

#endif
