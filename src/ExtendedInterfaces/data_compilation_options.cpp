// The flat functions of the data compilation that move items and set its options.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ExtendedInterfaces/data_compilation.h"
#include "ExtendedInterfaces/flat_switch.h"
#include "compilation/data/size_estimates.h"
#include "platform/code_page.h"

namespace vorx {
namespace {

constexpr int32_t kCopyMode = 1;
constexpr uint32_t kShortestTrackBlocks = 300;
constexpr int32_t kInterfaceDvdVideoMode = 2;
// The interface swaps the numbers of revisions 2.00 and 2.01.
constexpr UdfRevision kRevisions[] = {UdfRevision::V102, UdfRevision::V150, UdfRevision::V200,
                                      UdfRevision::V201, UdfRevision::V250, UdfRevision::V260};
constexpr BootImageKind kBootKinds[] = {BootImageKind::File, BootImageKind::LogicalDrive,
                                        BootImageKind::GeneratedFat, BootImageKind::SharedFat};
constexpr int32_t kLastEmulation = VORX_BOOT_HARD_DISK;

NameKind ToNameKind(int32_t kind) {
  switch (kind) {
    case 1: return NameKind::IsoLevel1;
    case 2:
    case 3: return NameKind::Long;
    default: return NameKind::Own;
  }
}

bool InRange(int32_t value, int32_t last) { return value >= 0 && value <= last; }

// Changes one of the ISO settings, which renames what no longer fits.
template <typename Change>
int32_t ChangeIso(CVorxDataCompilation* data, Change change) {
  if (!data) return 0;
  IsoSettings settings = data->GetIsoSettings();
  change(settings);
  data->SetIsoSettings(settings);
  return 1;
}

bool IsBelowOrSelf(const CBaseIsoItemInfo* target, const CBaseIsoItemInfo& item) {
  for (; target; target = target->GetParent()) {
    if (target == &item) return true;
  }
  return false;
}

// The first child of `parent` that is named like `item` in any of the names.
CBaseIsoItemInfo* FindNamesake(CVorxDataCompilation& data, CBaseIsoItemInfo& item,
                               CBaseIsoItemInfo& parent) {
  for (const NameKind kind : {NameKind::Own, NameKind::Long, NameKind::IsoLevel1}) {
    if (auto* found = CIsoItemsTree::FindChild(item.GetOrMakeName(kind), kind, &parent, &item)) {
      return found;
    }
  }
  (void)data;
  return nullptr;
}

}  // namespace

bool CVorxDataCompilation::AllowSemicolonInLongNames() const {
  const FileSystemKind kind = settings().file_system;
  return allow_semicolon || kind == FileSystemKind::Udf ||
         (kind == FileSystemKind::Bridge && !GetIsoSettings().joliet);
}

bool CVorxDataCompilation::NeedsCaching(const CBaseIsoItemInfo& item) {
  return cache_small_files && item.GetSize() < small_file_limit;
}

int32_t DataCompRemoveDirectory(CVorxDataCompilation* data, CBaseIsoItemInfo* directory) {
  if (!data || !directory || !directory->IsDirectory()) return 0;
  CIsoItemsTree& tree = *data->GetFirstTree();
  if (!tree.Contains(directory)) return 0;
  if (directory == data->GetRootItem()) {
    tree.Clear();
  } else {
    tree.DeleteItem(directory);
  }
  return 1;
}

int32_t DataCompMoveItem(CVorxDataCompilation* data, CBaseIsoItemInfo* item,
                         CBaseIsoItemInfo* target, int32_t mode, int32_t replace) {
  if (!data || !item || !target || !target->IsDirectory()) return 0;
  CIsoItemsTree& tree = *data->GetFirstTree();
  CBaseIsoItemInfo* parent = item->GetParent();
  if (!parent || target == parent || IsBelowOrSelf(target, *item) || !tree.Contains(item) ||
      !tree.Contains(target)) {
    return 0;
  }
  if (CBaseIsoItemInfo* namesake = FindNamesake(*data, *item, *target)) {
    if (!replace || IsBelowOrSelf(item, *namesake)) return 0;
    tree.DeleteItem(namesake);
  }
  std::unique_ptr<CBaseIsoItemInfo> moved = CIsoItemsTree::DetachItem(*item);
  if (mode == kCopyMode) {
    tree.CopyItemsUnder(moved.get(), *target);
    return tree.InsertItem(std::move(moved), parent) != nullptr;
  }
  return tree.InsertItem(std::move(moved), target) != nullptr;
}

CBaseIsoItemInfo* DataCompFindChild(CVorxDataCompilation* data, CBaseIsoItemInfo* parent,
                                    const char16_t* name, int32_t name_kind) {
  if (!data || !parent || !name) return nullptr;
  const NameKind kind = ToNameKind(name_kind);
  if (kind != NameKind::Own) {
    for (CBaseIsoItemInfo* child = parent->GetFirstChildItem(); child;
         child = child->GetNextSibling()) {
      child->GetOrMakeName(kind);
    }
  }
  return CIsoItemsTree::FindChild(name, kind, parent);
}

char16_t* DataItemGetFullPath(CVorxDataCompilation* data, CBaseIsoItemInfo* item,
                              int32_t name_kind) {
  if (!data || !item) return nullptr;
  const NameKind kind = ToNameKind(name_kind);
  std::u16string path;
  for (CBaseIsoItemInfo* at = item; at && at->GetParent(); at = at->GetParent()) {
    path = u"\\" + std::u16string(at->GetOrMakeName(kind)) + path;
  }
  if (path.empty()) path = u"/";
  auto* copy = static_cast<char16_t*>(std::malloc((path.size() + 1) * sizeof(char16_t)));
  if (copy) std::memcpy(copy, path.c_str(), (path.size() + 1) * sizeof(char16_t));
  return copy;
}

int32_t DataCompSetJolietVolumeLabel(CVorxDataCompilation* data, const char16_t* label) {
  if (!data || !label) return 0;
  data->SetJolietVolumeName(label);
  return 1;
}
int32_t DataCompSetUDFVolumeLabel(CVorxDataCompilation* data, const char16_t* label) {
  if (!data || !label) return 0;
  data->SetUDFVolumeName(label);
  return 1;
}
const char16_t* DataCompGetUDFVolumeLabel(CVorxDataCompilation* data) {
  if (!data) return nullptr;
  data->handed_out_label = data->GetUDFVolumeName();
  return data->handed_out_label.c_str();
}
template <typename Text>
Text* TextOf(VolumeTexts<Text>& texts, VolumeText which) {
  Text* const fields[] = {&texts.system,        &texts.volume_set,        &texts.publisher,
                          &texts.data_preparer, &texts.application,       &texts.copyright_file,
                          &texts.abstract_file, &texts.bibliographic_file};
  const auto index = static_cast<size_t>(ToNumber(which));
  return index < std::size(fields) ? fields[index] : nullptr;
}

int32_t DataCompSetISOText(CVorxDataCompilation* data, VolumeText which, const char16_t* text) {
  std::string* field = data && text ? TextOf(data->settings().iso_texts, which) : nullptr;
  if (!field) return 0;
  *field = ConvertToNarrow(text);
  return 1;
}
const char* DataCompGetISOText(const CVorxDataCompilation* data, VolumeText which) {
  if (!data) return nullptr;
  const std::string* field =
      TextOf(const_cast<CVorxDataCompilation*>(data)->settings().iso_texts, which);
  return field ? field->c_str() : nullptr;
}
int32_t DataCompSetJolietText(CVorxDataCompilation* data, VolumeText which, const char16_t* text) {
  std::u16string* field = data && text ? TextOf(data->settings().wide_texts, which) : nullptr;
  if (!field) return 0;
  *field = text;
  return 1;
}
const char16_t* DataCompGetJolietText(const CVorxDataCompilation* data, VolumeText which) {
  if (!data) return nullptr;
  const std::u16string* field =
      TextOf(const_cast<CVorxDataCompilation*>(data)->settings().wide_texts, which);
  return field ? field->c_str() : nullptr;
}

int32_t DataCompSetUDFMode(CVorxDataCompilation* data, int32_t mode) {
  if (!data) return 0;
  data->settings().udf_mode = mode == ToNumber(UdfMode::Manual) ? UdfMode::Manual
                              : mode == kInterfaceDvdVideoMode  ? UdfMode::DvdVideo
                                                                : UdfMode::Automatic;
  return 1;
}
int32_t DataCompGetUDFMode(const CVorxDataCompilation* data) {
  if (!data) return 0;
  switch (data->settings().udf_mode) {
    case UdfMode::Manual: return ToNumber(UdfMode::Manual);
    case UdfMode::DvdVideo: return kInterfaceDvdVideoMode;
    default: return ToNumber(UdfMode::Automatic);
  }
}

int32_t DataCompSetUDFRevision(CVorxDataCompilation* data, int32_t revision) {
  if (!data) return 0;
  data->settings().udf_revision =
      InRange(revision, std::size(kRevisions) - 1) ? kRevisions[revision] : kRevisions[0];
  return 1;
}
int32_t DataCompGetUDFRevision(const CVorxDataCompilation* data) {
  if (!data) return 0;
  const auto* found = std::ranges::find(kRevisions, data->settings().udf_revision);
  return found == std::end(kRevisions) ? 0 : static_cast<int32_t>(found - std::begin(kRevisions));
}

int32_t DataCompSetUDFPartitionType(CVorxDataCompilation* data, int32_t type) {
  if (!data) return 0;
  data->SetUDFPartitionType(InRange(type, ToNumber(UdfPartitionType::Sparable))
                                ? UdfPartitionType{type}
                                : UdfPartitionType::Physical);
  return 1;
}
int32_t DataCompGetUDFPartitionType(CVorxDataCompilation* data) {
  if (!data) return 0;
  const int32_t type = ToNumber(data->GetUDFPartitionType());
  return InRange(type, ToNumber(UdfPartitionType::Sparable)) ? type : 0;
}

int32_t DataCompSetDataMode(CVorxDataCompilation* data, int32_t mode) {
  if (!data) return 0;
  data->SetMode2(mode == 0);
  return 1;
}
int32_t DataCompGetDataMode(const CVorxDataCompilation* data) {
  return data && !data->GetIsoSettings().mode2;
}

int32_t DataCompSetISO9660_1999(CVorxDataCompilation* data, int32_t on) {
  if (!data) return 0;
  data->SetIso1999(on != 0);
  return 1;
}
int32_t DataCompGetISO9660_1999(const CVorxDataCompilation* data) {
  return data && data->IsIso1999();
}

int32_t DataCompSetISOLevel(CVorxDataCompilation* data, int32_t level) {
  if (!InRange(level, 1)) return 0;
  return ChangeIso(data, [&](IsoSettings& settings) {
    settings.level = level == 0 ? NameKind::IsoLevel1 : NameKind::IsoLevel2;
  });
}
int32_t DataCompGetISOLevel(const CVorxDataCompilation* data) {
  return data && data->GetIsoSettings().level == NameKind::IsoLevel2;
}

int32_t DataCompSetISOCharacterSet(CVorxDataCompilation* data, int32_t set) {
  if (!InRange(set, ToNumber(CharacterSet::Dos))) return 0;
  return ChangeIso(data, [&](IsoSettings& settings) {
    settings.character_set = CharacterSet{static_cast<uint32_t>(set)};
  });
}
int32_t DataCompGetISOCharacterSet(const CVorxDataCompilation* data) {
  if (!data || data->GetIsoSettings().character_set == CharacterSet::Multibyte) return 0;
  return static_cast<int32_t>(data->GetIsoSettings().character_set);
}

int32_t DataCompHasLongNames(const CVorxDataCompilation* data) {
  return data && data->HasLongNames();
}

int32_t DataCompSetDeeperThan8(CVorxDataCompilation* data, int32_t on) {
  return ChangeIso(data, [&](IsoSettings& settings) { settings.deeper_than_8 = on != 0; });
}
int32_t DataCompGetDeeperThan8(const CVorxDataCompilation* data) {
  return data && data->GetIsoSettings().deeper_than_8;
}
int32_t DataCompSetMoreThan255(CVorxDataCompilation* data, int32_t on) {
  return ChangeIso(data,
                   [&](IsoSettings& settings) { settings.more_than_255_characters = on != 0; });
}
int32_t DataCompGetMoreThan255(const CVorxDataCompilation* data) {
  return data && data->GetIsoSettings().more_than_255_characters;
}
int32_t DataCompSetAddVersionSuffix(CVorxDataCompilation* data, int32_t on) {
  return ChangeIso(data, [&](IsoSettings& settings) { settings.version_extension = on != 0; });
}
int32_t DataCompGetAddVersionSuffix(const CVorxDataCompilation* data) {
  return data && data->GetIsoSettings().version_extension;
}
int32_t DataCompSetJolietLongNames(CVorxDataCompilation* data, int32_t on) {
  return ChangeIso(data, [&](IsoSettings& settings) { settings.long_joliet_names = on != 0; });
}
int32_t DataCompGetJolietLongNames(const CVorxDataCompilation* data) {
  return data && data->GetIsoSettings().long_joliet_names;
}
int32_t DataCompSetAllowSemicolon(CVorxDataCompilation* data, int32_t on) {
  return SetSwitch(data, on, [](CVorxDataCompilation& d) -> bool& { return d.allow_semicolon; });
}
int32_t DataCompGetAllowSemicolon(const CVorxDataCompilation* data) {
  return data && data->allow_semicolon;
}

int32_t DataCompSetBootable(CVorxDataCompilation* data, int32_t on) {
  return SetSwitch(data, on,
                   [](CVorxDataCompilation& d) -> bool& { return d.settings().boot.bootable; });
}
int32_t DataCompGetBootable(const CVorxDataCompilation* data) {
  return data && data->settings().boot.bootable;
}
int32_t DataCompSetBootImageInputType(CVorxDataCompilation* data, int32_t type) {
  if (!data) return 0;
  data->settings().boot.image_kind =
      InRange(type, std::size(kBootKinds) - 1) ? kBootKinds[type] : BootImageKind::File;
  return 1;
}
int32_t DataCompGetBootImageInputType(const CVorxDataCompilation* data) {
  if (!data) return 0;
  const auto* found = std::ranges::find(kBootKinds, data->settings().boot.image_kind);
  return found == std::end(kBootKinds) ? 0 : static_cast<int32_t>(found - std::begin(kBootKinds));
}
int32_t DataCompSetBootImagePath(CVorxDataCompilation* data, const char16_t* path) {
  if (!data || !path) return 0;
  data->settings().boot.image_path = path;
  return 1;
}
const char16_t* DataCompGetBootImagePath(const CVorxDataCompilation* data) {
  return data ? data->settings().boot.image_path.c_str() : nullptr;
}
int32_t DataCompSetEmulationType(CVorxDataCompilation* data, int32_t type) {
  if (!data) return 0;
  data->settings().boot.emulation = InRange(type, kLastEmulation)
                                        ? static_cast<uint32_t>(type)
                                        : static_cast<uint32_t>(VORX_BOOT_NO_EMULATION);
  return 1;
}
int32_t DataCompGetEmulationType(const CVorxDataCompilation* data) {
  if (!data) return 0;
  const auto type = static_cast<int32_t>(data->settings().boot.emulation);
  return InRange(type, kLastEmulation) ? type : VORX_BOOT_NO_EMULATION;
}
int32_t DataCompSetBootMessage(CVorxDataCompilation* data, const char* message) {
  if (!data || !message) return 0;
  data->settings().boot.message = message;
  return 1;
}
const char* DataCompGetBootMessage(const CVorxDataCompilation* data) {
  return data ? data->settings().boot.message.c_str() : nullptr;
}
int32_t DataCompSetUseExpertBootSettings(CVorxDataCompilation* data, int32_t on) {
  return SetSwitch(
      data, on, [](CVorxDataCompilation& d) -> bool& { return d.settings().boot.expert_settings; });
}
int32_t DataCompGetUseExpertBootSettings(const CVorxDataCompilation* data) {
  return data && data->settings().boot.expert_settings;
}

int32_t DataCompSetDVDVideoContent(CVorxDataCompilation* data, int32_t on) {
  return SetSwitch(data, on,
                   [](CVorxDataCompilation& d) -> bool& { return d.settings().dvd_video_content; });
}
int32_t DataCompGetDVDVideoContent(const CVorxDataCompilation* data) {
  return data && data->settings().dvd_video_content;
}
int32_t DataCompSetCheckDVDVideo(CVorxDataCompilation* data, int32_t on) {
  return SetSwitch(data, on,
                   [](CVorxDataCompilation& d) -> bool& { return d.settings().check_dvd_video; });
}
int32_t DataCompGetCheckDVDVideo(const CVorxDataCompilation* data) {
  return data && data->settings().check_dvd_video;
}
int32_t DataCompSetForceIncrementalWrite(CVorxDataCompilation* data, int32_t on) {
  if (!data) return 0;
  data->SetForceIncrementalFlag(on != 0);
  return 1;
}
int32_t DataCompSetCacheSmallFiles(CVorxDataCompilation* data, int32_t on) {
  return SetSwitch(data, on, [](CVorxDataCompilation& d) -> bool& { return d.cache_small_files; });
}
int32_t DataCompGetCacheSmallFiles(const CVorxDataCompilation* data) {
  return data && data->cache_small_files;
}
int32_t DataCompSetSmallFileLimit(CVorxDataCompilation* data, uint64_t bytes) {
  if (!data) return 0;
  data->small_file_limit = bytes;
  return 1;
}
uint64_t DataCompGetSmallFileLimit(const CVorxDataCompilation* data) {
  return data ? data->small_file_limit : 0;
}

uint64_t DataCompEstimateStructureBlocks(CVorxDataCompilation* data) {
  return data ? EstimateMetadataBlocks(*data) : 0;
}

uint64_t DataCompEstimateTotalSize(CVorxDataCompilation* data) {
  if (!data) return 0;
  return SumItemSizes(*data->GetRootItem()).allocated +
         DataCompEstimateStructureBlocks(data) * kDataBlockSize;
}

uint32_t DataCompEstimateSizeInBlocks(CVorxDataCompilation* data) {
  if (!data) return 0;
  const uint64_t blocks = DataCompEstimateTotalSize(data) / kDataBlockSize;
  return static_cast<uint32_t>(std::clamp<uint64_t>(blocks, kShortestTrackBlocks, UINT32_MAX));
}

uint64_t DataCompGetRoundedDataSize(CVorxDataCompilation* data) {
  return data ? SumItemSizes(*data->GetRootItem()).allocated : 0;
}

uint64_t DataCompGetNewDataSize(CVorxDataCompilation* data) {
  return data ? SumNewItemSizes(*data->GetRootItem()).allocated : 0;
}

uint64_t DataCompCountFiles(CVorxDataCompilation* data) {
  return data ? SumItemSizes(*data->GetRootItem()).files : 0;
}

uint64_t DataCompCountDirectories(CVorxDataCompilation* data) {
  return data ? SumItemSizes(*data->GetRootItem()).directories - 1 : 0;
}

}  // namespace vorx
