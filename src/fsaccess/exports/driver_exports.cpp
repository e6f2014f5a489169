#include "core/export_guard.h"
#include "fsaccess/drivers/driver_loader.h"
#include "fsaccess/drivers/volume_combiner.h"
#include "vorx/block_devices.h"
#include "vorx/helpers.h"

using namespace vorx;

namespace {

constexpr uint32_t kVolumeChoiceMask = 0x3;

VorxPtr<IVorxMediumDriver> CreateDriver(HeldAccess access, int32_t track, uint32_t flags,
                                        const char16_t* module) {
  if (module != nullptr) return CreateDriverWrapFromDll(std::move(access), track, module);
  VorxPtr<IVorxMediumDriver> all = LoadDriversFromFolder(std::move(access), track);
  const bool combines = (flags & kVolumeChoiceMask) == VORX_DRIVER_COMBINE_VOLUMES;
  return combines ? CombineVolumes(std::move(all)) : std::move(all);
}

}  // namespace

IVorxMediumDriver* VorxCreateFileSystemDriverFromBlockAccess(IVorxFileSystemBlockAccess* access,
                                                             int32_t track, uint32_t flags,
                                                             const VORX_WCHAR* module) {
  return GuardExport(nullptr, [&]() -> IVorxMediumDriver* {
    if (access == nullptr || !HeldAccess(*access).HasTrack(track)) return nullptr;
    if (flags & VORX_DRIVER_CALLER_KEEPS_ACCESS)
      return CreateDriver(*access, track, flags, module).release();
    return CreateDriver(VorxPtr<IVorxFileSystemBlockAccess>(access), track, flags, module)
        .release();
  });
}

// The caller never sees this access, so it cannot keep it.
IVorxMediumDriver* VorxCreateFileSystemDriverFromDevicehandle(VORX_DEVICE_HANDLE device,
                                                              int32_t mode, int32_t track,
                                                              uint32_t flags,
                                                              const VORX_WCHAR* module) {
  return GuardExport(nullptr, [&] {
    VorxPtr<IVorxFileSystemBlockAccess> access(VorxCreateBlockWriterInterface(device, mode));
    return CreateDriver(std::move(access), track, flags, module).release();
  });
}
