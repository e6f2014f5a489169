/* Continuing a disc. Plain C.
 *
 * Import the last session, add your items to the tree and unlink those that are to go, and burn it
 * with the imported session in the write record. The old files stay where they are, and the burn
 * accepts no other disc. */
#ifndef VORX_IMPORT_H
#define VORX_IMPORT_H

#include "vorx/iso.h"

enum {
  /* Read UDF instead of ISO 9660. A disc that is continued with UDF needs it. */
  VORX_IMPORT_UDF = 0x8,
  /* The number is the index of a virtual session (see VorxGetVMSInfo), not of a track. */
  VORX_IMPORT_VIRTUAL_SESSION = 0x10
};

enum {
  VORX_IMPORT_OK = 0,
  VORX_IMPORT_FAILED = 1,         /* the disc cannot be accessed */
  VORX_IMPORT_DRIVE_ERROR = 2,    /* see VorxGetLastDriveError */
  VORX_IMPORT_READ_ERROR = 3,     /* a folder cannot be read, or the root is empty */
  VORX_IMPORT_NO_FILE_SYSTEM = 4, /* not the one asked for, or no virtual sessions */
  VORX_IMPORT_BAD_NUMBER = 5
};

typedef struct IMPORT_TRACK_INFO {
  uint32_t reserved;
  char* volumeName; /* set on success; free it with VorxFreeMem */
} IMPORT_TRACK_INFO;
VORX_ASSERT_OFFSET(IMPORT_TRACK_INFO, volumeName, 4);

/* The files and folders of the track with that index, from 0: the first item of the root folder, to
 * be freed with VorxFreeIsoItemTree. After VORX_IMPORT_READ_ERROR it is only the part that could be
 * read, so look at `result`; without `result` it is null then. `session` receives what the burn
 * needs to continue the disc (free it with VorxFreeCDStamp), or null on failure. Each of the three
 * outputs may be null. */
VORX_API ISO_ITEM_RECORD* VorxImportDataTrack(VORX_DEVICE_HANDLE device, uint32_t number,
                                              CAPISessionVolumeInfo** session,
                                              IMPORT_TRACK_INFO* info, uint32_t flags,
                                              int32_t* result);

/* Older forms, which tell no result: null on any failure. */
VORX_API ISO_ITEM_RECORD* VorxImportIsoTrack(VORX_DEVICE_HANDLE device, uint32_t number,
                                             CAPISessionVolumeInfo** session);
VORX_API ISO_ITEM_RECORD* VorxImportIsoTrackEx(VORX_DEVICE_HANDLE device, uint32_t number,
                                               CAPISessionVolumeInfo** session, uint32_t flags);

/* 32 hexadecimal digits that are the same for as long as the disc in the drive is; free them with
 * VorxFreeMem. Null for a blank disc and for none. */
VORX_API char* VorxGetCDStampHash(VORX_DEVICE_HANDLE device);

#ifdef __cplusplus
namespace vorx {
class IVorxFileSystemBlockAccess;
class IVorxMediumDriver;
}  // namespace vorx

/* Imports from a driver that is open already (see block_devices.h); both objects stay the caller's.
 * Start blocks count in the blocks of the access. Only that of a drive gives a `session`. */
VORX_API ISO_ITEM_RECORD* VorxImportDataTrackFromMediumDriver(
    vorx::IVorxMediumDriver* driver, vorx::IVorxFileSystemBlockAccess* access,
    CAPISessionVolumeInfo** session, int32_t* result);
#endif

#endif
