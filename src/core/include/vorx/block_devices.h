// Opens a drive or an image file block by block. C++ only.
//
// The caller ends an access with Destroy(), before it closes the device and before VorxDone. Call
// Flush() first to learn whether everything that was written has reached the medium.
#pragma once

#include "vorx/block_access.h"
#include "vorx/devices.h"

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
