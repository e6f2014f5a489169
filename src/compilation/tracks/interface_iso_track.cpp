/*
 * Turns a caller's description or root record into a track that answers the engine through virtual
 * getters. The flags, the name and the volume texts are copied when the track is made, while the
 * entries are read from the caller's records each time an iterator is asked for, so those records
 * must outlive the track. FromHandle() leads from a handle back to this class, which is how boot
 * information and UDF settings reach a track after it was made.
 */
#include "compilation/tracks/interface_iso_track.h"

#include "compilation/data/data_settings.h"
#include "compilation/tracks/caller_versions.h"
#include "compilation/tracks/record_entries.h"
#include "platform/code_page.h"
#include "support/text/text.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

constexpr size_t kNameLimit = 255;
constexpr char kClassName[] = "CCInterfaceIsoTrack";

class CCInterfaceBootInfo : public VorxImplements<CBootInfo> {
 public:
  explicit CCInterfaceBootInfo(BootInfoValues values) : values_(std::move(values)) {}

  uint32_t GetEmulation() override { return values_.emulation; }
  uint32_t GetPlatform() override { return values_.platform; }
  const VORX_WCHAR* GetIdText() override { return values_.id_text.c_str(); }
  const VORX_WCHAR* GetImagePath() override {
    // An empty path is told as null, unlike the id text, which is an empty string when unset.
    return values_.image_path.empty() ? nullptr : values_.image_path.c_str();
  }
  uint16_t GetSectorCount() override { return values_.sector_count; }
  uint16_t GetLoadSegment() override { return values_.load_segment; }

 private:
  const BootInfoValues values_;
};

VolumeTexts<std::string> ReadVolumeTexts(const ISO_TRACK_DESCRIPTION& description) {
  // An older caller's description ends before the texts.
  if (!TrackAbilities().HasVolumeTexts()) return {.application = kProductDisplayName};
  const auto text = [](const char* given, const char* otherwise = "") {
    // Only null selects the fallback: an application of "" stays empty, while null becomes
    // kProductDisplayName.
    return given != nullptr ? given : otherwise;
  };
  return {.system = text(description.systemIdentifier),
          .volume_set = text(description.volumeSet),
          .publisher = text(description.publisher),
          .data_preparer = text(description.dataPreparer),
          .application = text(description.application, kProductDisplayName),
          .copyright_file = text(description.copyrightFile),
          .abstract_file = text(description.abstractFile),
          .bibliographic_file = text(description.bibliographicFile)};
}

}  // namespace

CCInterfaceIsoTrack::CCInterfaceIsoTrack(ISO_ITEM_RECORD* root, const char16_t* name,
                                         uint32_t flags)
    : flags_(flags), name_(TextOrEmpty(name).substr(0, kNameLimit)), root_(root) {
  // For callers that know no other settings the automatic defaults give way to fixed ones, but
  // only on a UDF track.
  if (HasFlag(VORX_ISO_UDF) && !TrackAbilities().KnowsOtherUdfSettings()) {
    udf_revision_ = VORX_UDF_REVISION_102;
    udf_partition_type_ = VORX_UDF_PARTITION_PHYSICAL;
  }
}

// The converted name is a temporary that lives until the delegated constructor returns, which is
// long enough because that constructor copies it.
CCInterfaceIsoTrack::CCInterfaceIsoTrack(const ISO_TRACK_DESCRIPTION& description)
    : CCInterfaceIsoTrack(description.rootItem, AnsiPtrToWString(description.name).c_str(),
                          description.flags) {
  second_root_ = description.secondRootItem;
  // FAT alone brings no second tree; FAT together with ISO 9660 does, even without
  // VORX_ISO_SECOND_TREE. The answer does not depend on second_root_ being set.
  has_second_tree_ =
      HasFlag(VORX_ISO_SECOND_TREE) || (HasFlag(VORX_ISO_FAT) && HasFlag(VORX_ISO_ISO9660));
  texts_ = ReadVolumeTexts(description);
}

CCInterfaceIsoTrack* CCInterfaceIsoTrack::FromHandle(CVorxIsoTrack* handle) {
  // The layout must be checked before the virtual call: an older caller's handle has another table
  // of methods, where QueryByName() cannot be relied on.
  if (handle == nullptr || TrackAbilities().layout() != TrackLayout::Current) return nullptr;
  return static_cast<CCInterfaceIsoTrack*>(handle->QueryByName(kClassName));
}

void CCInterfaceIsoTrack::SetBootInfo(BootInfoValues values) {
  boot_info_ = MakeVorxPtr<CCInterfaceBootInfo>(std::move(values));
}

CVorxIsoIterator* CCInterfaceIsoTrack::CreateIterator() {
  return MakeRecordIterator(root_, flags_).release();
}

// Without a second root the caller still gets an iterator, whose GetCurrent() is null at once.
CVorxIsoIterator* CCInterfaceIsoTrack::CreateSecondIterator() {
  return MakeRecordIterator(second_root_, flags_).release();
}

void* CCInterfaceIsoTrack::QueryByName(const char* class_name) {
  if (class_name == nullptr) return nullptr;
  const std::string_view name = class_name;
  // One address serves all three names, so the named bases must begin where the object does.
  return name == kClassName || name == "CVorxIsoTrack" || name == "CVorxIsoEntry" ? this : nullptr;
}

// Every out pointer is written unchecked, so none may be null. The texts stay the track's and last
// as long as it does.
const char* CCInterfaceIsoTrack::GetVolumeTexts(const char** system, const char** volume_set,
                                                const char** publisher, const char** preparer,
                                                const char** application,
                                                const char** copyright_file,
                                                const char** abstract_file,
                                                const char** bibliographic_file) {
  *system = texts_.system.c_str();
  *volume_set = texts_.volume_set.c_str();
  *publisher = texts_.publisher.c_str();
  *preparer = texts_.data_preparer.c_str();
  *application = texts_.application.c_str();
  *copyright_file = texts_.copyright_file.c_str();
  *abstract_file = texts_.abstract_file.c_str();
  return *bibliographic_file = texts_.bibliographic_file.c_str();
}

}  // namespace vorx
