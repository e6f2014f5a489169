#include "compilation/sessions/track_import.h"

#include "compilation/sessions/imported_records.h"
#include "contracts/file_system/volume_snapshots.h"
#include "contracts/module_names.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "fsaccess/drivers/driver_loader.h"
#include "fsaccess/drivers/preferred_volume.h"
#include "fsaccess/stamp/stamp_extension.h"
#include "platform/unicode.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"
#include "support/text/text.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

using VirtualSessions = IVorxFSExtVirtualMultisession;

// Far more than any list of sessions needs.
constexpr uint32_t kMaxChunkSize = 1 << 20;

// Null when the list of virtual sessions cannot be read.
std::unique_ptr<CAPISessionVolumeInfo> DescribeSession(std::unique_ptr<CCDStamp> stamp,
                                                       IVorxFileSystemVolume& volume,
                                                       const VirtualSessions* sessions) {
  auto info = std::make_unique<CAPISessionVolumeInfo>();
  info->stamp = std::move(stamp);
  for (int32_t i = 0; i < volume.GetExtensionCount(); ++i) {
    if (auto copy = CloneVolumeExtension(volume.GetExtension(i)))
      info->extensions.push_back(std::move(copy));
  }
  if (sessions == nullptr) return info;

  const uint32_t chunk_size = sessions->GetChunkSize();
  if (chunk_size > kMaxChunkSize) return nullptr;
  info->patch_data.resize(chunk_size);
  if (chunk_size > 0 && sessions->CopyChunk(info->patch_data.data()) != FSResult::Ok)
    return nullptr;
  info->patch_value = sessions->GetNextWritableBlock();
  return info;
}

int32_t SelectVirtualSession(IVorxMediumDriver& driver, uint32_t number) {
  auto* const sessions = FindExtensionOf<VirtualSessions>(driver);
  if (sessions == nullptr) return VORX_IMPORT_NO_FILE_SYSTEM;
  if (int64_t{number} >= sessions->GetSessionCount()) return VORX_IMPORT_BAD_NUMBER;
  return sessions->SelectSession(static_cast<int32_t>(number)) == FSResult::Ok
             ? VORX_IMPORT_OK
             : VORX_IMPORT_READ_ERROR;
}

// ISO 9660 has its label in capitals only, so Joliet's goes before it.
std::u16string ChooseVolumeName(IVorxMediumDriver& driver) {
  const VorxPtr<IVorxFileSystemVolume> preferred = SelectPreferredVolume(driver);
  const VorxFSVolumeType type = preferred->GetType();
  if (type == VorxFSVolumeType::ISO9660 || type == VorxFSVolumeType::RockRidge) {
    for (int32_t i = 1; i < driver.GetVolumeCount(); ++i) {
      const VorxPtr<IVorxFileSystemVolume> other(driver.GetVolume(i));
      if (other && other->GetType() == VorxFSVolumeType::Joliet)
        return std::u16string(TextOrEmpty(other->GetName()));
    }
  }
  return std::u16string(TextOrEmpty(preferred->GetName()));
}

// UDF names may be cut short as Joliet's are, by whoever wrote the disc; a bridge's Rock Ridge tree
// holds the same files under their whole names.
void TakeRockRidgeNames(IVorxFileSystemBlockAccess& access, uint32_t number, bool is_virtual,
                        ISO_ITEM_RECORD* items) {
  const ScopedErrorRollback quiet;  // a disc without ISO 9660 is no fault here
  const auto driver = CreateDriverWrapFromDll(access, is_virtual ? 0 : static_cast<int32_t>(number),
                                              kIsoDriverModule);
  if (!driver || (is_virtual && SelectVirtualSession(*driver, number) != VORX_IMPORT_OK)) return;
  for (int32_t i = 0; i < driver->GetVolumeCount(); ++i) {
    const VorxPtr<IVorxFileSystemVolume> volume(driver->GetVolume(i));
    if (!volume || volume->GetType() != VorxFSVolumeType::RockRidge) continue;
    if (const VorxPtr<IVorxFileSystemEntry> root(volume->GetRootEntry()); root)
      TakeNamesOfSamePlaces(*root, items);
    return;
  }
}

// The blocks of a track that a burn reserved and never wrote, or that lies in a session that a burn
// never closed, hold no file system that is whole.
void SayLeftUnfinished(uint32_t number) {
  AddVisibleError(u"Track " + FromUtf8(std::to_string(number + 1)) +
                  u" was left unfinished by a burn that failed or did not end, and holds no whole "
                  u"file system.");
}

// The file system of a track, opened for an import.
struct OpenedTrack {
  int32_t result = VORX_IMPORT_OK;
  VorxPtr<IVorxFileSystemBlockAccess> access;
  VorxPtr<IVorxMediumDriver> driver;
};

OpenedTrack OpenTrack(CRecorderInfo* device, uint32_t number, uint32_t flags) {
  CDRDriver* const drive = BeginDeviceCall(ToHandle(device));
  if (drive == nullptr) return {VORX_IMPORT_DRIVE_ERROR};
  if (const DriveError error = WaitForDeviceReady(device); error != DriveError::Ok) {
    GetVorxAPI().SetLastDriveError(error);
    return {VORX_IMPORT_DRIVE_ERROR};
  }
  OpenedTrack track{.access = CreateDriveBlockAccess(drive, BlockAccessMode::ReadOnly)};
  if (!track.access) return {VORX_IMPORT_FAILED};

  const bool is_virtual = flags & VORX_IMPORT_VIRTUAL_SESSION;
  if (!is_virtual && int64_t{number} >= track.access->GetTrackCount()) {
    return {VORX_IMPORT_BAD_NUMBER};
  }
  track.driver =
      CreateDriverWrapFromDll(*track.access, is_virtual ? 0 : static_cast<int32_t>(number),
                              flags & VORX_IMPORT_UDF ? kUdfImportModule : kIsoDriverModule);
  if (!track.driver) {
    if (!is_virtual && track.access->GetTrackInfo(static_cast<int32_t>(number))->read_state ==
                           TrackReadState::Unreadable)
      SayLeftUnfinished(number);
    return {VORX_IMPORT_NO_FILE_SYSTEM};
  }
  if (is_virtual) track.result = SelectVirtualSession(*track.driver, number);
  return track;
}

}  // namespace

ImportedTrack ImportDataTrack(CRecorderInfo* device, uint32_t number, uint32_t flags) {
  const OpenedTrack opened = OpenTrack(device, number, flags);
  if (opened.result != VORX_IMPORT_OK) return {opened.result};

  ImportedTrack track = ImportFromMediumDriver(opened.driver.get(), opened.access.get());
  if (track.result != VORX_IMPORT_OK) return track;
  track.volume_name = ChooseVolumeName(*opened.driver);
  if (flags & VORX_IMPORT_UDF) {
    TakeRockRidgeNames(*opened.access, number, flags & VORX_IMPORT_VIRTUAL_SESSION,
                       track.items.get());
  }
  return track;
}

ImportedVolume ImportDataTrackInto(CRecorderInfo* device, uint32_t number, uint32_t flags,
                                   const VolumeTaker& take) {
  const OpenedTrack opened = OpenTrack(device, number, flags);
  if (opened.result != VORX_IMPORT_OK) return {opened.result};
  GetVorxAPI().SetLastDriveError(DriveError::Ok);
  const VorxPtr<IVorxFileSystemVolume> volume = SelectPreferredVolume(*opened.driver);
  if (!volume) return {VORX_IMPORT_NO_FILE_SYSTEM};
  const VorxPtr<IVorxFileSystemEntry> root(volume->GetRootEntry());
  if (!root || !take(*volume, *root)) return {VORX_IMPORT_READ_ERROR};
  ImportedVolume imported{.volume_name = ChooseVolumeName(*opened.driver)};
  if (auto stamp = TakeStampFrom(*opened.access)) {
    imported.session = DescribeSession(std::move(stamp), *volume,
                                       FindExtensionOf<VirtualSessions>(*opened.driver));
  }
  if (!imported.session) imported.result = VORX_IMPORT_READ_ERROR;
  return imported;
}

ImportedTrack ImportFromMediumDriver(IVorxMediumDriver* driver,
                                     IVorxFileSystemBlockAccess* access) {
  GetVorxAPI().SetLastDriveError(DriveError::Ok);
  const auto volume = driver ? SelectPreferredVolume(*driver) : nullptr;
  if (!volume) return {VORX_IMPORT_NO_FILE_SYSTEM};
  const VorxPtr<IVorxFileSystemEntry> root(volume->GetRootEntry());
  if (!root) return {VORX_IMPORT_READ_ERROR};

  ImportedTrack track;
  const FSResult walked = CopyFSTreeToVorxIsoItemTree(*root, track.items);
  if (walked != FSResult::Ok || !track.items) {
    track.result =
        walked == FSResult::NoDevice ? VORX_IMPORT_NO_FILE_SYSTEM : VORX_IMPORT_READ_ERROR;
  } else if (auto stamp = access ? TakeStampFrom(*access) : nullptr) {
    track.session =
        DescribeSession(std::move(stamp), *volume, FindExtensionOf<VirtualSessions>(*driver));
    if (!track.session) track.result = VORX_IMPORT_READ_ERROR;
  }
  return track;
}

}  // namespace vorx
