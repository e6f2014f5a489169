/*
 * Runs the track imports behind the C interface and splits their result object into raw pointers
 * and a result code for the caller. Each export ends in HandOut, which runs the import under
 * GuardExport and then gives up ownership of the session information and the items. The two ISO
 * exports only fill in defaults and pass through VorxImportDataTrack.
 */
#include "compilation/sessions/track_import.h"
#include "core/devices/device_handle.h"
#include "core/export_guard.h"
#include "core/tracked_memory.h"

using namespace vorx;

namespace {

template <typename Import>
ISO_ITEM_RECORD* HandOut(CAPISessionVolumeInfo** session, int32_t* result, Import import) {
  ImportedTrack track = GuardExport(ImportedTrack{VORX_IMPORT_FAILED}, import);
  // The session goes out whatever the result is. If the caller does not want it, it stays in the
  // track and goes away with it.
  if (session != nullptr) *session = track.session.release();
  if (result != nullptr) *result = track.result;
  // Without the result, part of a tree would pass for the whole, and the rest be lost in the burn.
  return result != nullptr || track.result == VORX_IMPORT_OK ? track.items.release() : nullptr;
}

}  // namespace

ISO_ITEM_RECORD* VorxImportDataTrack(VORX_DEVICE_HANDLE device, uint32_t number,
                                     CAPISessionVolumeInfo** session, IMPORT_TRACK_INFO* info,
                                     uint32_t flags, int32_t* result) {
  return HandOut(session, result, [&] {
    ImportedTrack track = ImportDataTrack(FromHandle(device), number, flags);
    // The name is copied only after a complete import; otherwise volumeName keeps what the caller
    // had in it.
    if (info != nullptr && track.result == VORX_IMPORT_OK) {
      info->volumeName = CopyStringToTrackedNarrow(track.volume_name, u"VorxImportDataTrack");
    }
    return track;
  });
}

ISO_ITEM_RECORD* VorxImportDataTrackFromMediumDriver(IVorxMediumDriver* driver,
                                                     IVorxFileSystemBlockAccess* access,
                                                     CAPISessionVolumeInfo** session,
                                                     int32_t* result) {
  return HandOut(session, result, [&] { return ImportFromMediumDriver(driver, access); });
}

ISO_ITEM_RECORD* VorxImportIsoTrackEx(VORX_DEVICE_HANDLE device, uint32_t number,
                                      CAPISessionVolumeInfo** session, uint32_t flags) {
  // No result can be reported from here, so an import that is anything but complete answers null.
  return VorxImportDataTrack(device, number, session, nullptr, flags, nullptr);
}

ISO_ITEM_RECORD* VorxImportIsoTrack(VORX_DEVICE_HANDLE device, uint32_t number,
                                    CAPISessionVolumeInfo** session) {
  return VorxImportIsoTrackEx(device, number, session, 0);
}
