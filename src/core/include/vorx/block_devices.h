// Opens a drive or an image file block by block. C++ only.
//
// The caller ends an access with Destroy(), before it closes the device and before VorxDone. Call
// Flush() first to learn whether everything that was written has reached the medium.
#pragma once

#include "vorx/block_access.h"
#include "vorx/devices.h"
#include "vorx/file_system.h"

inline constexpr int32_t VORX_BLOCKS_READ_ONLY = 0;
// To a drive: writes go to the disc. To an image: they are kept in memory, over the unchanged file.
inline constexpr int32_t VORX_BLOCKS_WRITE = 1;
// Images only: writes go into the file.
inline constexpr int32_t VORX_BLOCKS_WRITE_TO_FILE = 2;

// One track of 512-byte blocks over a file, or over the volume of a drive letter ("E:"), which is
// never written. A path that names no file gives an access whose reads fail. Null for a null path,
// a drive that is no letter, or an unknown mode.
VORX_API vorx::IVorxFileSystemBlockAccess* VorxCreateBlockAccessFromImage(const VORX_WCHAR* path,
                                                                          int32_t mode);

// VORX_BLOCKS_WRITE when the drive can write block by block, as every DVD recorder can; else 0.
VORX_API uint32_t VorxGetSupportedAccessModesForDevice(VORX_DEVICE_HANDLE device);

// The tracks of the disc in the drive. From the first write until the access ends, the tray is
// locked and the drive counts as burning. Null for an HD DVD, or a mode that the drive lacks.
VORX_API vorx::IVorxFileSystemBlockAccess* VorxCreateBlockWriterInterface(VORX_DEVICE_HANDLE device,
                                                                          int32_t mode);

// Likewise, but read-only. `mode` is 0 or 1, which mean the same.
VORX_API vorx::IVorxFileSystemBlockAccess* VorxCreateBlockReaderInterface(VORX_DEVICE_HANDLE device,
                                                                          int32_t mode);

// Hard disks come from a provider that this version does not have: no disk is found, and
// VorxCreateHarddiskAccess always answers null. A caller backs up a disk over an access of its own
// (VORX_WRITE_BACKUP).
VORX_API int32_t VorxGetNumHarddisks(void);
// `mode` is VORX_BLOCKS_READ_ONLY, VORX_BLOCKS_WRITE, VORX_BLOCKS_WRITE_TO_FILE or 4.
VORX_API vorx::IVorxFileSystemBlockAccess* VorxCreateHarddiskAccess(int32_t disk, int32_t mode);

// The flags of the two functions below. The low two bits are a number, of which only 2 has effect.
// Present one volume, whose files have the best name, size and times that any volume has for them.
inline constexpr uint32_t VORX_DRIVER_COMBINE_VOLUMES = 2;
inline constexpr uint32_t VORX_DRIVER_CALLER_KEEPS_ACCESS = 0x80000000;

// The file systems on the track with that index, from 0: those that the named module reads
// ("kelisofs.dll", "keludffs.dll", "kelfatimport.dll"), or with a null name all of them, which
// alone can be combined. Null when there is none. Unless the caller keeps it, the access ends with
// the driver, or at once on failure; only a track that does not exist leaves it alone.
VORX_API vorx::IVorxMediumDriver* VorxCreateFileSystemDriverFromBlockAccess(
    vorx::IVorxFileSystemBlockAccess* access, int32_t track, uint32_t flags,
    const VORX_WCHAR* module);

// The same over an access of its own, as VorxCreateBlockWriterInterface makes it.
VORX_API vorx::IVorxMediumDriver* VorxCreateFileSystemDriverFromDevicehandle(
    VORX_DEVICE_HANDLE device, int32_t mode, int32_t track, uint32_t flags,
    const VORX_WCHAR* module);
