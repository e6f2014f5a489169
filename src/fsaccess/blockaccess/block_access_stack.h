// Builds the block accesses over drives and image files.
#pragma once

#include <string_view>

#include "contracts/drive/drive_driver.h"
#include "vorx/block_access.h"
#include "vorx/helpers.h"

namespace vorx {

// Callers of the library number these differently.
enum class BlockAccessMode : int32_t {
  ReadOnly = 0,
  Write = 1,
  WriteToMemory = 2,  // images only: the file stays as it is
};

// Puts the sector mapping over a disc that has an RSAT table; any other access is its own stack.
VorxPtr<IVorxFileSystemBlockAccess> BuildBlockAccessStack(
    VorxPtr<IVorxFileSystemBlockAccess> access);

// Null without a driver, which must outlive the access. Where the drive lacks the mode, the access
// can only read.
VorxPtr<IVorxFileSystemBlockAccess> CreateDriveBlockAccess(CDRDriver* driver, BlockAccessMode mode);

// What applications get: it makes the device the active recorder, and answers null for an HD DVD
// (with an error entry) and for a mode that the drive lacks.
class CRecorderInfo;
VorxPtr<IVorxFileSystemBlockAccess> CreateDeviceBlockAccess(CRecorderInfo* device,
                                                            BlockAccessMode mode);

// Blocks of 512 bytes over an image file, or over the volume of a drive letter ("E:"). A path that
// names no file gives an access whose reads fail. Null for a drive that is no letter.
VorxPtr<IVorxFileSystemBlockAccess> CreateBlockAccessFromPath(std::u16string_view path,
                                                              BlockAccessMode mode);

}  // namespace vorx
