/*
 * Turns the data source a caller hands over, either a ready container or a track description, into
 * a compilation and prepares it for the burn. CreateApiIsoCompilation comes first and tells by a
 * DataPart which compilation to use and with which flags; PrepareApiIsoCompilationForBurn then
 * takes that compilation through its last steps. Failures are put on the error list as text and
 * returned as a status or false.
 */
#include "compilation/data/track_conversion.h"

#include <utility>

#include "compilation/boot/boot_image.h"
#include "compilation/names/item_names.h"
#include "compilation/tracks/caller_versions.h"
#include "compilation/tracks/track_proxies.h"
#include "contracts/drive/drive_driver.h"
#include "core/versions/medium_masks.h"
#include "support/errors/text_error.h"
#include "vorx/file_system_content.h"

namespace vorx {
namespace {

constexpr std::u16string_view kErrorSource = u"VorxAPIBurnFS";

DataPart TakeContainer(const DataSource& source) {
  CompilationContainer* const container = CompilationContainer::From(source.container);
  if (container == nullptr) {
    AddTextError(u"Unknown compilation format", kErrorSource, 198);
    return {.status = DataPart::Status::UnknownContainer};
  }
  CAPIIsoCompilation& compilation = container->GetCompilation();
  if (source.session != nullptr) compilation.ApplyImportedSession(*source.session);
  container->ApplyIsoFlags(source.container_flags);
  return {.compilation = &compilation, .flags = source.container_flags};
}

// The medium filter is set before the capacity is read. A medium of 0 stands for CD here.
void TakeDiscCapacity(CAPIIsoCompilation& compilation, CDRDriver& driver, VORX_MEDIA_TYPE medium) {
  if (TrackAbilities().NamesMediumType()) {
    const DISC_MEDIA_TYPE mask =
        medium == 0 ? DISC_MEDIA_TYPE::CD : ConvertMediumTypeFromAPI(medium);
    driver.SetProperty(DriveProperty::MediumFilter, static_cast<int32_t>(mask));
  }
  DiscCapacity capacity;
  driver.GetCapacity(capacity);
  compilation.settings().recorder_capacity = capacity.total;
}

}  // namespace

// The pointer must really be a FileSystemContent::InterfaceBase, as the cast cannot check it.
// TakeContainer treats a null result as an unknown format.
CompilationContainer* CompilationContainer::From(void* container) {
  auto* const object = static_cast<FileSystemContent::InterfaceBase*>(container);
  return static_cast<CompilationContainer*>(object->GetInterface(kName));
}

// last_flags_ remembers the previous call, so repeating the same flags keeps the names already
// made, while a change drops them for the whole tree.
void CompilationContainer::ApplyIsoFlags(uint32_t flags) {
  CAPIIsoCompilation& compilation = GetCompilation();
  compilation.ApplyIsoFlags(flags);
  compilation.RevalidateVolumeNames();
  // Names that were made for one file system are too long, or needlessly short, for another.
  if (std::exchange(last_flags_, flags) != flags) DropMadeNames(*compilation.GetRootItem());
}

// A container wins over a track, and with neither the result is a default DataPart. Only a track
// fills `for_track`, and the result then points to it, so it must live as long as the result is
// used.
DataPart CreateApiIsoCompilation(const DataSource& source, CAPIIsoCompilation& for_track) {
  if (source.container != nullptr) return TakeContainer(source);
  if (source.track == nullptr) return {};

  const CIsoTrackHolder holder(source.track);
  if (!for_track.InitFromIsoTrack(*holder.Get(), source.session)) {
    AddTextError(u"Failed to init APIIsoCompilation", kErrorSource, 158);
    return {.status = DataPart::Status::ConversionFailed};
  }
  return {.compilation = &for_track, .flags = GetTrackFlags(*holder.Get())};
}

bool PrepareApiIsoCompilationForBurn(CAPIIsoCompilation& compilation, CProgress* progress,
                                     uint32_t flags, CDRDriver* driver, VORX_MEDIA_TYPE medium,
                                     const CAPIIsoCompilation::DvdVideoCheck& dvd_video_check) {
  // Comes before the harvest because it may rearrange the video files.
  if (!compilation.CheckDVDVideo(dvd_video_check, progress)) {
    AddTextError(u"Failed to realloc DVD video files", kErrorSource, 219);
    return false;
  }
  compilation.HarvestFileItems();
  if (flags & VORX_ISO_UDF) compilation.SortBothTrees(SortKind::ListOrder);
  if ((flags & VORX_ISO_USE_DISC_CAPACITY) && driver != nullptr) {
    TakeDiscCapacity(compilation, *driver, medium);
  }
  if (flags & VORX_ISO_SET_ADP_TY) compilation.settings().set_adp_ty = true;
  // Without a bootable disc there is nothing left to fail; otherwise the boot image decides the
  // result.
  return !compilation.settings().boot.bootable || LoadBootImage(compilation, progress);
}

}  // namespace vorx
