#include "core/devices/device_handle.h"
#include "core/export_guard.h"
#include "fsaccess/blockaccess/block_access_stack.h"
#include "fsaccess/blockaccess/drive/drive_block_writer.h"
#include "vorx/block_devices.h"

using namespace vorx;

IVorxFileSystemBlockAccess* VorxCreateBlockAccessFromImage(const VORX_WCHAR* path, int32_t mode) {
  return GuardExport(nullptr, [&]() -> IVorxFileSystemBlockAccess* {
    if (!path || mode < VORX_BLOCKS_READ_ONLY || mode > VORX_BLOCKS_WRITE_TO_FILE) return nullptr;
    const BlockAccessMode image_mode = mode == VORX_BLOCKS_WRITE_TO_FILE ? BlockAccessMode::Write
                                       : mode == VORX_BLOCKS_WRITE ? BlockAccessMode::WriteToMemory
                                                                   : BlockAccessMode::ReadOnly;
    return CreateBlockAccessFromPath(path, image_mode).release();
  });
}

uint32_t VorxGetSupportedAccessModesForDevice(VORX_DEVICE_HANDLE device) {
  return GuardExport(0, [&]() -> uint32_t {
    CDRDriver* driver = device ? FromHandle(device)->GetDriver() : nullptr;
    MediumTypes types;
    const bool writes =
        driver && driver->GetMediumTypes(types) == DriveError::Ok && CanWriteBlocks(types);
    return writes ? VORX_BLOCKS_WRITE : 0;
  });
}

IVorxFileSystemBlockAccess* VorxCreateBlockWriterInterface(VORX_DEVICE_HANDLE device,
                                                           int32_t mode) {
  // A drive has only the first two modes, and those are numbered alike.
  return GuardExport(nullptr, [&] {
    return CreateDeviceBlockAccess(FromHandle(device), BlockAccessMode{mode}).release();
  });
}

IVorxFileSystemBlockAccess* VorxCreateBlockReaderInterface(VORX_DEVICE_HANDLE device,
                                                           int32_t mode) {
  if (mode != VORX_BLOCKS_READ_ONLY && mode != VORX_BLOCKS_WRITE) return nullptr;
  return VorxCreateBlockWriterInterface(device, VORX_BLOCKS_READ_ONLY);
}
