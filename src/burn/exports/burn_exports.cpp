/*
 * Exports the general burn, the container factory and the disc waits as thin layers over the
 * library. Device handles are turned into recorders here, and GuardExport replaces an exception
 * with the function's failure value.
 */
#include "burn/call/burn_call.h"
#include "burn/call/file_system_container.h"
#include "burn/wait/caller_wait.h"
#include "compilation/tracks/import_info.h"
#include "core/api/life_cycle.h"
#include "core/devices/device_handle.h"
#include "core/export_guard.h"

using namespace vorx;

int32_t VorxBurn(VORX_DEVICE_HANDLE device, int32_t format, const void* record, uint32_t flags,
                 int32_t speed, const VORX_PROGRESS* progress) {
  return GuardExport(VORX_BURN_FAILED, [&] {
    const LibraryInUse in_use;
    return Burn(FromHandle(device), format, record, flags, speed, progress);
  });
}

void* VorxCreateFileSystemContainer() {
  return GuardExport(nullptr, []() -> void* {
    // Cast to the interface before it becomes `void*`, because the burn-at-once export casts back
    // to that same interface and the two addresses may differ.
    return static_cast<FileSystemContent::IFileSystemDescContainer*>(new CAPIFileSystemContainer);
  });
}

VORX_BOOL VorxWaitForDisc(VORX_DEVICE_HANDLE device, VORX_MEDIA_TYPE media, uint32_t burn_flags,
                          const CAPISessionVolumeInfo* session, uint32_t wait_flags,
                          void* /*reserved*/) {
  return GuardExport(false, [&] {
    const LibraryInUse in_use;
    // A null device gives false without a wait; a null session means that no particular disc is
    // demanded.
    return device && WaitForDisc(*FromHandle(device), media, burn_flags,
                                 session ? session->stamp.get() : nullptr,
                                 wait_flags & VORX_WAIT_FOR_EMPTY_DISC);
  });
}

VORX_BOOL VorxWaitForMedia(VORX_DEVICE_HANDLE device, VORX_MEDIA_TYPE media, uint32_t burn_flags,
                           const CAPISessionVolumeInfo* session) {
  // Wait flags of 0: the disc need not be empty.
  return VorxWaitForDisc(device, media, burn_flags, session, 0, nullptr);
}
