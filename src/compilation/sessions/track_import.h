// Turns a session on a disc into the item records from which the next one is built.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "compilation/tracks/import_info.h"
#include "compilation/tracks/item_records.h"
#include "core/devices/recorder_info.h"
#include "vorx/import.h"

namespace vorx {

struct ImportedTrack {
  int32_t result = VORX_IMPORT_OK;
  IsoItemTree items;  // after a read error, those before it
  // Only on success, and when the medium has a stamp.
  std::unique_ptr<CAPISessionVolumeInfo> session;
  std::u16string volume_name;  // only on success, from a drive
};

// Takes VORX_IMPORT_ flags. A drive that is not ready leaves its error as the last drive error.
ImportedTrack ImportDataTrack(CRecorderInfo* device, uint32_t number, uint32_t flags);

// An import whose items the caller takes from the volume and its root entry, which are valid
// during the call only.
struct ImportedVolume {
  int32_t result = VORX_IMPORT_OK;
  std::unique_ptr<CAPISessionVolumeInfo> session;  // only on success
  std::u16string volume_name;
};
// False stops the import.
using VolumeTaker = std::function<bool(IVorxFileSystemVolume& volume, IVorxFileSystemEntry& root)>;
// As ImportDataTrack, with the entries of the volume in place of records. Only a disc with a stamp
// can be continued, so one without it fails.
ImportedVolume ImportDataTrackInto(CRecorderInfo* device, uint32_t number, uint32_t flags,
                                   const VolumeTaker& take);

// Reads the driver's preferred volume. Either argument may be null.
ImportedTrack ImportFromMediumDriver(IVorxMediumDriver* driver, IVorxFileSystemBlockAccess* access);

}  // namespace vorx
