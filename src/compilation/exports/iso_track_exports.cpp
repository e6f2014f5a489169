/*
 * Gives callers of the C interface raw handles to item records, ISO tracks and track images, and
 * takes them back to change, measure or free them. A handle from VorxCreateIsoTrackEx or
 * VorxCreateIsoTrack is turned back into the engine's own track where a setting needs it, and the
 * setting is skipped when that gives null. Most of the work runs inside GuardExport, whose first
 * argument, where there is one, is the answer for a failure.
 */
#include "compilation/data/track_image.h"
#include "compilation/tracks/caller_versions.h"
#include "compilation/tracks/import_info.h"
#include "compilation/tracks/interface_iso_track.h"
#include "compilation/tracks/item_records.h"
#include "compilation/tracks/track_proxies.h"
#include "core/export_guard.h"
#include "support/text/text.h"
#include "vorx/helpers.h"
#include "vorx/iso.h"

using namespace vorx;

namespace {

constexpr TRACK_BUILD_OPTIONS kNoOptions{};

// The abilities are asked before the handle is touched. Null covers both a caller without these
// settings and a handle that is no track of the engine, and the setters report either as false.
CCInterfaceIsoTrack* TrackForUdfSettings(CVorxIsoTrack* handle) {
  if (!TrackAbilities().HasDesiredUdfSettings()) return nullptr;
  return CCInterfaceIsoTrack::FromHandle(handle);
}

}  // namespace

ISO_ITEM_RECORD* VorxCreateIsoItemOfSize(uint32_t size) { return CreateIsoItem(size); }

ISO_ITEM_RECORD* VorxCopyIsoItem(const ISO_ITEM_RECORD* item) {
  return GuardExport(nullptr, [&] { return item != nullptr ? CopyIsoItem(*item) : nullptr; });
}

void VorxFreeIsoItem(ISO_ITEM_RECORD* item) {
  GuardExport([&] { FreeIsoItem(item); });
}

void VorxFreeIsoItemTree(ISO_ITEM_RECORD* item) {
  GuardExport([&] { FreeIsoItemTree(item); });
}

CVorxIsoTrack* VorxCreateIsoTrackEx(ISO_ITEM_RECORD* root, const void* name_or_description,
                                    uint32_t flags) {
  return GuardExport(nullptr, [&]() -> CVorxIsoTrack* {
    // The flag decides what the untyped pointer is, so a wrong flag would make a description be
    // read as text or the reverse.
    if (!(flags & VORX_ISO_USE_DESCRIPTION)) {
      const auto* name = static_cast<const char16_t*>(name_or_description);
      return HandOutTrack(MakeVorxPtr<CCInterfaceIsoTrack>(root, name, flags));
    }
    // The description alone makes the track here: root and the other flags are not used.
    const auto* description = static_cast<const ISO_TRACK_DESCRIPTION*>(name_or_description);
    return description ? HandOutTrack(MakeVorxPtr<CCInterfaceIsoTrack>(*description)) : nullptr;
  });
}

CVorxIsoTrack* VorxCreateIsoTrack(ISO_ITEM_RECORD* root, const VORX_WCHAR* name, VORX_BOOL joliet,
                                  VORX_BOOL mode2) {
  // Any nonzero VORX_BOOL sets its flag; ISO 9660 is always on. The description flag is not among
  // them, so the pointer is read as a name.
  return VorxCreateIsoTrackEx(
      root, name, VORX_ISO_ISO9660 | (joliet ? VORX_ISO_JOLIET : 0) | (mode2 ? VORX_ISO_MODE2 : 0));
}

void VorxFreeIsoTrack(CVorxIsoTrack* track) {
  // The operation that destroys a track is the same in every layout.
  GuardExport([&] { VorxPtr<CVorxIsoEntry5039>{reinterpret_cast<CVorxIsoEntry5039*>(track)}; });
}

void VorxIsoTrackSetBootOptions(CVorxIsoTrack* track, uint32_t emulation, uint32_t platform,
                                const VORX_WCHAR* id_text, const VORX_WCHAR* image_path,
                                uint16_t sector_count, uint16_t load_segment) {
  GuardExport([&] {
    if (CCInterfaceIsoTrack* const own = CCInterfaceIsoTrack::FromHandle(track)) {
      // Both texts are copied into strings of their own, so the boot information does not point
      // into the caller's buffers.
      own->SetBootInfo({.emulation = emulation,
                        .platform = platform,
                        .id_text = std::u16string(TextOrEmpty(id_text)),
                        .image_path = std::u16string(TextOrEmpty(image_path)),
                        .sector_count = sector_count,
                        .load_segment = load_segment});
    }
  });
}

VORX_BOOL VorxSetDesiredUDFRevision(CVorxIsoTrack* track, uint32_t revision) {
  return GuardExport(false, [&] {
    CCInterfaceIsoTrack* const own = TrackForUdfSettings(track);
    if (own != nullptr) own->SetUDFRevision(revision);
    // True says that the setting reached a track, not that the revision was checked.
    return own != nullptr;
  });
}

VORX_BOOL VorxSetDesiredUDFPartitionType(CVorxIsoTrack* track, uint32_t type) {
  return GuardExport(false, [&] {
    CCInterfaceIsoTrack* const own = TrackForUdfSettings(track);
    if (own != nullptr) own->SetUDFPartitionType(type);
    return own != nullptr;
  });
}

// This is the type that the imports release through their session argument. Deleting null does
// nothing.
void VorxFreeCDStamp(CAPISessionVolumeInfo* session) { delete session; }

uint32_t VorxEstimateTrackSize(CVorxIsoTrack* track, uint32_t what,
                               const TRACK_BUILD_OPTIONS* options) {
  return GuardExport(VORX_ESTIMATE_FAILED, [&] {
    const auto blocks = EstimateTrackSize(track, what, options ? *options : kNoOptions);
    // The comparison comes before the cast, so a count too large for the answer becomes a failure
    // and does not wrap to a small number.
    return blocks && *blocks < VORX_ESTIMATE_FAILED ? static_cast<uint32_t>(*blocks)
                                                    : VORX_ESTIMATE_FAILED;
  });
}

VORX_READ_HANDLE* VorxCreateFileSystemReadHandle(CVorxIsoTrack* track,
                                                 const TRACK_BUILD_OPTIONS* options,
                                                 uint64_t* size) {
  return GuardExport(nullptr, [&] {
    // The size is always written somewhere, which lets the caller pass null for it.
    uint64_t unwanted = 0;
    return OpenTrackImage(track, options ? *options : kNoOptions, size ? *size : unwanted)
        .release();
  });
}
