#include "compilation/data/api_iso_compilation.h"

#include "compilation/boot/boot_image.h"
#include "compilation/data/generator_pfile.h"
#include "compilation/items/vms_chunk_file.h"
#include "compilation/names/item_names.h"
#include "compilation/tracks/entry_bridge.h"
#include "compilation/tracks/import_info.h"
#include "contracts/file_system/volume_snapshots.h"
#include "contracts/module_names.h"
#include "contracts/progress.h"
#include "platform/code_page.h"
#include "support/errors/text_error.h"
#include "support/text/text.h"

namespace vorx {
namespace {

// Of several flags the last in this list wins.
constexpr std::pair<uint32_t, ContentType> kContentFlags[] = {
    {VORX_ISO_CONTENT_DVD_PLUS_VR, ContentType::DvdPlusVr},
    {VORX_ISO_CONTENT_DVD_MINUS_VR, ContentType::DvdMinusVr},
    {VORX_ISO_CONTENT_BLU_RAY_VIDEO, ContentType::BluRayVideo},
    {VORX_ISO_CONTENT_OTHER_VIDEO, ContentType::OtherVideo},
    {VORX_ISO_CONTENT_APPENDABLE_VIDEO, ContentType::AppendableVideo},
    {VORX_ISO_CONTENT_SINGLE_SESSION_VIDEO, ContentType::SingleSessionVideo},
};

// As a volume extension spells them, and as the public interface does.
constexpr std::pair<uint32_t, uint32_t> kImportedRevisions[] = {
    {0x10050, VORX_UDF_REVISION_150}, {0x20000, VORX_UDF_REVISION_200},
    {0x20001, VORX_UDF_REVISION_201}, {0x20050, VORX_UDF_REVISION_250},
    {0x20060, VORX_UDF_REVISION_260},
};

FileSystemKind FileSystemOf(uint32_t flags) {
  if (!(flags & VORX_ISO_UDF)) return FileSystemKind::Iso9660;
  return flags & VORX_ISO_ISO9660 ? FileSystemKind::Bridge : FileSystemKind::Udf;
}

uint32_t ImportedUdfRevision(const CAPISessionVolumeInfo& session) {
  for (const auto& extension : session.extensions) {
    if (extension->GetType() != IVorxFSVolumeExtUDF2::kType) continue;
    uint32_t recorded = 0;
    static_cast<const IVorxFSVolumeExtUDF2&>(*extension).GetRevision(&recorded);
    for (const auto& [spelling, revision] : kImportedRevisions) {
      if (spelling == recorded) return revision;
    }
    return VORX_UDF_REVISION_102;
  }
  return VORX_UDF_REVISION_AUTOMATIC;
}

bool NameAllItems(CBaseIsoItemInfo* root) {
  if (root == nullptr) return true;
  CMakeIsoNames iso_names;
  CMakeJolietNames long_names;
  return root->ForEachDescendant(iso_names) && root->ForEachDescendant(long_names);
}

}  // namespace

uint32_t GetTrackFlags(CVorxIsoTrack& track) {
  return TrackAbilities().HasFlagWord() ? track.GetFlags() : VorxFlagsFromSwitches(track);
}

CAPIIsoCompilation::CAPIIsoCompilation(CProgress* progress, CCompilation* owner)
    : CUDFCompilationImpl(owner), progress_(progress) {
  settings().udf_mode = UdfMode::Automatic;
}

void CAPIIsoCompilation::SetProgress(CProgress* progress) {
  SetBootImageFile(nullptr);
  progress_ = progress;
}

void CAPIIsoCompilation::ApplyIsoFlags(uint32_t flags) {
  if (flags & VORX_ISO_ANY_CHARACTERS) {
    SetMultisessionType(MultisessionType::None);
    return SetAnyCharacters(true);
  }
  SetJoliet(flags & VORX_ISO_JOLIET);
  SetMode2(flags & VORX_ISO_MODE2);
  settings().rock_ridge = flags & VORX_ISO_ROCK_RIDGE;
  settings().generator_option = flags & VORX_ISO_GENERATOR_OPTION;
  settings().file_system = FileSystemOf(flags);
  settings().check_dvd_video = flags & VORX_ISO_DVD_VIDEO;
  if (flags & (VORX_ISO_UDF_FOR_DVD_VIDEO | VORX_ISO_DVD_VIDEO)) {
    settings().udf_mode = UdfMode::DvdVideo;
  }
  settings().set_adp_ty = flags & VORX_ISO_SET_ADP_TY;
  ApplyContentFlags(flags);
  fat_output_ = (flags & VORX_ISO_FAT) && !(flags & VORX_ISO_ISO9660);
  fixed_write_ = flags & VORX_ISO_INCREMENTAL_WRITE;
}

void CAPIIsoCompilation::ApplyContentFlags(uint32_t flags) {
  content_override_ = ContentType::Data;
  for (const auto& [flag, content] : kContentFlags) {
    if (flags & flag) content_override_ = content;
  }
  if (flags & VORX_ISO_CONTENT_BLU_RAY_VIDEO) {
    SetInterfaceUDFPartitionType(VORX_UDF_PARTITION_VIRTUAL);
    SetInterfaceUDFRevision(VORX_UDF_REVISION_250);
  }
  if (flags & VORX_ISO_CONTENT_APPENDABLE_VIDEO) {
    SetMultisessionType(MultisessionType::Start);
  } else if (content_override_ != ContentType::Data || (flags & VORX_ISO_SINGLE_SESSION)) {
    SetMultisessionType(MultisessionType::None);
  }
}

void CAPIIsoCompilation::ApplyImportedSession(const CAPISessionVolumeInfo& session) {
  for (const auto& extension : session.extensions) {
    // A container gets the session once for each estimate and burn.
    RemoveExtension(FindExtension(extension->GetType()));
    AddExtension(CloneVolumeExtension(extension.get()));
  }
  SetAttachedValue(static_cast<uint32_t>(session.patch_value));
  if (!session.patch_data.empty()) {
    SetChunkItem(std::make_unique<CVMSChunkFile>(this, session.patch_data));
  }
  const auto* udf = FindExtensionOf<IVorxFSVolumeExtUDF>(*this);
  if (uint64_t start = 0; udf != nullptr && udf->GetPartitionStart(&start) == FSResult::Ok) {
    settings().imported_udf_start_block = static_cast<uint32_t>(start);
  }
}

bool CAPIIsoCompilation::InitFromIsoTrack(CVorxIsoTrack& track,
                                          const CAPISessionVolumeInfo* session) {
  const TrackAbilities abilities;
  const uint32_t flags = GetTrackFlags(track);
  ApplyIsoFlags(flags);
  if (flags & VORX_ISO_UDF) TakeUdfSettings(track, session);
  if (session != nullptr) ApplyImportedSession(*session);
  if (abilities.HasVolumeTexts()) TakeVolumeTexts(track);

  CIsoEntryBridge bridge(track, abilities);
  SetItemName(bridge.GetName(), *GetRootItem());
  if (!GetRootItem()->AddItemsFrom(bridge)) return false;
  if (abilities.HasSecondTree() && track.HasSecondTree() && !TakeSecondTree(bridge, flags)) {
    return false;
  }
  if (CBootInfo* const boot_info = track.GetBootInfo()) TakeBootInfo(*boot_info, flags);
  return true;
}

void CAPIIsoCompilation::TakeUdfSettings(CVorxIsoTrack& track,
                                         const CAPISessionVolumeInfo* session) {
  uint32_t revision = VORX_UDF_REVISION_102;
  uint32_t partition = VORX_UDF_PARTITION_PHYSICAL;
  if (TrackAbilities().HasDesiredUdfSettings()) {
    revision = track.GetUDFRevision();
    partition = track.GetUDFPartitionType();
  }
  if (revision == VORX_UDF_REVISION_AUTOMATIC && session) revision = ImportedUdfRevision(*session);
  if (revision != VORX_UDF_REVISION_AUTOMATIC) SetInterfaceUDFRevision(revision);
  if (partition != VORX_UDF_PARTITION_AUTOMATIC) SetInterfaceUDFPartitionType(partition);
}

void CAPIIsoCompilation::TakeVolumeTexts(CVorxIsoTrack& track) {
  VolumeTexts<const char*> given{};
  track.GetVolumeTexts(&given.system, &given.volume_set, &given.publisher, &given.data_preparer,
                       &given.application, &given.copyright_file, &given.abstract_file,
                       &given.bibliographic_file);
  const auto take = [](const char* text, std::string& narrow, std::u16string& wide) {
    if (text == nullptr) return;
    narrow = text;
    wide = ConvertToWide(text);
  };
  auto& iso = settings().iso_texts;
  auto& wide = settings().wide_texts;
  take(given.system, iso.system, wide.system);
  take(given.volume_set, iso.volume_set, wide.volume_set);
  take(given.publisher, iso.publisher, wide.publisher);
  take(given.data_preparer, iso.data_preparer, wide.data_preparer);
  take(given.application, iso.application, wide.application);
  take(given.copyright_file, iso.copyright_file, wide.copyright_file);
  take(given.abstract_file, iso.abstract_file, wide.abstract_file);
  take(given.bibliographic_file, iso.bibliographic_file, wide.bibliographic_file);
}

bool CAPIIsoCompilation::TakeSecondTree(CFileSystemItem& track, uint32_t flags) {
  if (GetSecondRootItem() == nullptr) InstallSecondTree();
  settings().second_tree = flags & VORX_ISO_SECOND_TREE_JOINS_FIRST ? SecondTreeKind::JoinsFirst
                                                                    : SecondTreeKind::OwnLists;
  return GetSecondRootItem()->AddItemsFrom(track, /*alternate_tree=*/true);
}

void CAPIIsoCompilation::TakeBootInfo(CBootInfo& info, uint32_t flags) {
  BootSettings& boot = settings().boot;
  boot.bootable = true;
  boot.expert_settings = true;
  SetIsoVersionExtension(true);

  const char16_t* const path = info.GetImagePath();
  if (path == nullptr) {
    boot.image_kind = flags & VORX_ISO_SHARED_FAT_BOOT_IMAGE ? BootImageKind::SharedFat
                                                             : BootImageKind::GeneratedFat;
  } else {
    boot.image_path = path;
    boot.drive_index = FindBootDrive(path);
    boot.image_kind = boot.drive_index ? BootImageKind::LogicalDrive : BootImageKind::File;
  }
  boot.emulation = info.GetEmulation();
  boot.platform = info.GetPlatform();
  boot.load_segment = info.GetLoadSegment();
  boot.sector_count = info.GetSectorCount();
  boot.message = ConvertToNarrow(TextOrEmpty(info.GetIdText()));
}

std::string CAPIIsoCompilation::GetBootCatalogIdText() const {
  const BootSettings& boot = settings().boot;
  const bool is_callers = boot.expert_settings && !boot.message.empty();
  return is_callers ? boot.message : CUDFCompilationImpl::GetBootCatalogIdText();
}

bool CAPIIsoCompilation::CheckDVDVideo(const DvdVideoCheck& check, CProgress* progress) {
  if (!settings().check_dvd_video) return true;
  if (check) return check(*this, progress);
  AddVisibleError(u"Rearranging the files of a DVD-Video disc is not supported here.");
  return false;
}

std::u16string CAPIIsoCompilation::GetGeneratorLibraryName(const CTransferSettings*,
                                                           CProgress* progress) {
  if (!NameAllItems(GetRootItem()) || !NameAllItems(GetSecondRootItem())) return {};
  if (fat_output_) return kFatGeneratorModule;
  if (settings().boot.bootable && !PrepareBootImage(*this, progress_)) {
    if (progress != nullptr) progress->FlushNewErrors();
    return {};
  }
  if (!HasUdf()) return kIsoGeneratorModule;
  const ContentType content = GetContentType();
  const bool is_recording = content == ContentType::DvdPlusVr || content == ContentType::DvdMinusVr;
  return is_recording ? kVideoRecordingUdfGeneratorModule : kUdfGeneratorModule;
}

bool CAPIIsoCompilation::IsIncrementalWrite() {
  return GetContentType() == ContentType::DvdVideo || CUDFCompilationImpl::IsIncrementalWrite() ||
         fixed_write_;
}

ContentType CAPIIsoCompilation::DetermineContentType() const {
  return content_override_ != ContentType::Data ? content_override_
                                                : CUDFCompilationImpl::DetermineContentType();
}

}  // namespace vorx
