// Opens the file systems of a track with the driver modules of the library's folder.
//
// Tracks are given by their index, from 0. Every function answers null, without an error entry, for
// a track that does not exist or that holds nothing which the modules can read. An access that was
// handed over ends with the driver, or at once when there is none.
#pragma once

#include <string_view>

#include "contracts/module_names.h"
#include "fsaccess/blockaccess/block_access_stack.h"
#include "fsaccess/drivers/held_access.h"
#include "vorx/file_system.h"
#include "vorx/helpers.h"

namespace vorx {

enum class DriverKind { Iso9660, Udf };

// With one module.
VorxPtr<IVorxMediumDriver> CreateDriverWrapFromDll(HeldAccess access, int32_t track,
                                                   std::u16string_view module);
// With every module: the volumes of all of them, one after the other.
VorxPtr<IVorxMediumDriver> LoadDriversFromFolder(HeldAccess access, int32_t track);
// With the first module for that kind that reads the track.
VorxPtr<IVorxMediumDriver> OpenFileSystemByKind(HeldAccess access, int32_t track, DriverKind kind);
// As UDF, and failing that as ISO 9660.
VorxPtr<IVorxMediumDriver> OpenFileSystemPreferUdf(HeldAccess access, int32_t track);

// The same for an image file or a drive letter.
VorxPtr<IVorxMediumDriver> OpenFileSystemFromPath(std::u16string_view path, int32_t track,
                                                  std::u16string_view module, BlockAccessMode mode);

// The same for reading the disc in a drive, which must outlive the result.
VorxPtr<IVorxMediumDriver> OpenDriveFileSystem(CDRDriver* drive, int32_t track,
                                               std::u16string_view module);
VorxPtr<IVorxMediumDriver> CollectDriveVolumes(CDRDriver* drive, int32_t track);
VorxPtr<IVorxMediumDriver> OpenDriveFileSystemByKind(CDRDriver* drive, int32_t track,
                                                     DriverKind kind);
VorxPtr<IVorxMediumDriver> OpenDriveFileSystemPreferUdf(CDRDriver* drive, int32_t track);

}  // namespace vorx
