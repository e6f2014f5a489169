// The flat functions of the data compilation that move items and set its options.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ExtendedInterfaces/data_compilation.h"
#include "ExtendedInterfaces/data_items.h"
#include "ExtendedInterfaces/flat_switch.h"
#include "compilation/boot/dos_boot_image.h"
#include "compilation/data/size_estimates.h"
#include "compilation/names/name_assigner.h"
#include "foundation/files/portable_file.h"
#include "foundation/paths/dir_entry.h"
#include "platform/code_page.h"
#include "platform/volume.h"
#include "support/errors/error_list.h"

namespace vorx {
namespace {

// The one mode number that DataCompMoveItem tests for. Every other number moves the item.
constexpr int32_t kCopyMode = 1;
constexpr uint32_t kShortestTrackBlocks = 300;
// The interface's own number for UdfMode::DvdVideo. Manual and Automatic are exchanged by their
// enum numbers, so only this mode needs translating in the setter and the getter.
constexpr int32_t kInterfaceDvdVideoMode = 2;
// The interface swaps the numbers of revisions 2.00 and 2.01.
constexpr UdfRevision kRevisions[] = {UdfRevision::V102, UdfRevision::V150, UdfRevision::V200,
                                      UdfRevision::V201, UdfRevision::V250, UdfRevision::V260};
// The position in this table is the number that callers pass and get back, so 2 stands for
// GeneratedFat. Reordering the entries would change the interface.
constexpr BootImageKind kBootKinds[] = {BootImageKind::File, BootImageKind::LogicalDrive,
                                        BootImageKind::GeneratedFat, BootImageKind::SharedFat};
constexpr int32_t kLastEmulation = VORX_BOOT_HARD_DISK;
// These three numbers are what callers pass as name_kind. Any other number, such as 0, selects the
// item's own name in ToEngineNameKind.
constexpr int32_t kNameKindIso = 1;
constexpr int32_t kNameKindJoliet = 2;
constexpr int32_t kNameKindUdf = 3;
// Floppies are A: and B:, and the files of another removable drive are not copied first.
constexpr char16_t kFirstFixedDrive = u'C';
constexpr int32_t kLastFileTimeMode = ToNumber(FileDateMode::Fixed);
// Taken from the array type itself, so the range check on parameter numbers follows if the array
// grows or shrinks.
constexpr size_t kMultisessionParams =
    std::tuple_size_v<decltype(MultisessionSettings::parameters)>;
// Counted from 1 as callers count, so this is element 3 of the array.
constexpr int32_t kBoundedParam = 4;
constexpr uint32_t kLastBoundedParamValue = 3;
// The interface counts the languages of a DOS floppy from 0 for the message file's texts 53 to 72.
constexpr int32_t kFirstLocaleText = 53;
constexpr int32_t kLastLocale = 19;
// Used when a caller gives a language outside 0 to 19, and reported when no usable language is
// stored.
constexpr int32_t kUsEnglishLocale = 3;

// Both ends are included and negative numbers are refused, so a value that passes with a table's
// last index can be used to index that table.
bool InRange(int32_t value, int32_t last) { return value >= 0 && value <= last; }

// Changes one of the ISO settings, which renames what no longer fits.
template <typename Change>
int32_t ChangeIso(CVorxDataCompilation* data, Change change) {
  // Works on a copy and hands the whole set back through SetIsoSettings. Writing a field in place
  // would bypass that setter and the renaming that goes with it.
  if (!data) return 0;
  IsoSettings settings = data->GetIsoSettings();
  change(settings);
  data->SetIsoSettings(settings);
  return 1;
}

// Climbs from target through its parents until it meets item or runs past the root. An item counts
// as below itself, and a null target gives false.
bool IsBelowOrSelf(const CBaseIsoItemInfo* target, const CBaseIsoItemInfo& item) {
  for (; target; target = target->GetParent()) {
    if (target == &item) return true;
  }
  return false;
}

// The first child of `parent` that is named like `item` in any of the names.
CBaseIsoItemInfo* FindNamesake(CVorxDataCompilation& data, CBaseIsoItemInfo& item,
                               CBaseIsoItemInfo& parent) {
  // The names are tried in this order and the first hit wins. Two items may differ in their own
  // names and still collide in a shortened one, so one kind alone would not do.
  for (const NameKind kind : {NameKind::Own, NameKind::Long, NameKind::IsoLevel1}) {
    if (auto* found = CIsoItemsTree::FindChild(item.GetOrMakeName(kind), kind, &parent, &item)) {
      return found;
    }
  }
  (void)data;
  return nullptr;
}

}  // namespace

// On a pure UDF disc, and on a bridge disc without Joliet, semicolons are allowed whatever the
// switch says. In the remaining cases the caller's allow_semicolon decides.
bool CVorxDataCompilation::AllowSemicolonInLongNames() const {
  const FileSystemKind kind = settings().file_system;
  return allow_semicolon || kind == FileSystemKind::Udf ||
         (kind == FileSystemKind::Bridge && !GetIsoSettings().joliet);
}

// Decides whether a file should be copied first. The size test comes before the drive test, so a
// small file qualifies wherever it lies, even with cache_from_network off.
bool CVorxDataCompilation::NeedsCaching(const CBaseIsoItemInfo& item) {
  // The limit itself is excluded: with a limit of 1000, a file of 999 bytes qualifies and one of
  // 1000 does not.
  if (cache_small_files && item.GetSize() < small_file_limit) return true;
  // An item without a source path has no drive to ask about, so it must leave before the path is
  // read and its first character is used.
  if (!cache_from_network || item.HasNoSourcePath()) return false;
  const std::u16string path(item.GetSourcePath());
  switch (platform::QueryDriveType(path)) {
    case platform::DriveType::Removable: return path[0] < kFirstFixedDrive;
    case platform::DriveType::Remote:
    case platform::DriveType::Optical: return true;
    default: return false;
  }
}

// Translates the interface's name kind. The ISO kind resolves to the level set at the moment of
// the call, so the same number can give level 1 now and level 2 later. Joliet and UDF share the
// long name.
NameKind CVorxDataCompilation::ToEngineNameKind(int32_t kind) const {
  switch (kind) {
    case kNameKindIso: return GetIsoSettings().level;
    case kNameKindJoliet:
    case kNameKindUdf: return NameKind::Long;
    default: return NameKind::Own;
  }
}

// Refuses files and directories that this compilation's tree does not contain. The root is not
// deleted like other directories: asking to remove it clears the tree instead.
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

// Moves or copies an item into another directory. All refusals come before the first change to the
// tree, so a return from one of those checks leaves the compilation as it was.
int32_t DataCompMoveItem(CVorxDataCompilation* data, CBaseIsoItemInfo* item,
                         CBaseIsoItemInfo* target, int32_t mode, int32_t replace) {
  if (!data || !item || !target || !target->IsDirectory()) return 0;
  CIsoItemsTree& tree = *data->GetFirstTree();
  CBaseIsoItemInfo* parent = item->GetParent();
  // An item without a parent is the root or stands outside a tree and cannot be moved. A target
  // inside the item would hang the branch under itself, and a target equal to the parent would
  // change nothing.
  if (!parent || target == parent || IsProtected(*item) || IsBelowOrSelf(target, *item) ||
      !tree.Contains(item) || !tree.Contains(target)) {
    return 0;
  }
  if (CBaseIsoItemInfo* namesake = FindNamesake(*data, *item, *target)) {
    // The namesake may be a directory that holds the item, and deleting it would destroy the item
    // as well. Moving \A\A to the root meets \A as namesake, so it is refused even with replace
    // set.
    if (!replace || IsProtected(*namesake) || IsBelowOrSelf(item, *namesake)) return 0;
    tree.DeleteItem(namesake);
  }
  // From here the unique_ptr owns the item and the tree no longer does. Both branches below must
  // pass it to InsertItem, or the item is destroyed on return.
  std::unique_ptr<CBaseIsoItemInfo> moved = CIsoItemsTree::DetachItem(*item);
  if (mode == kCopyMode) {
    // The copies are made while the item is detached. Afterwards the original goes back under the
    // parent remembered before the detaching.
    tree.CopyItemsUnder(moved.get(), *target);
    return tree.InsertItem(std::move(moved), parent) != nullptr;
  }
  return tree.InsertItem(std::move(moved), target) != nullptr;
}

// Finds a direct child by name and does not search deeper. The name kind is the interface's
// number, and the ISO kind follows the current level.
CBaseIsoItemInfo* DataCompFindChild(CVorxDataCompilation* data, CBaseIsoItemInfo* parent,
                                    const char16_t* name, int32_t name_kind) {
  if (!data || !parent || !name) return nullptr;
  const NameKind kind = data->ToEngineNameKind(name_kind);
  if (kind != NameKind::Own) {
    // Names other than the own one are made on request, and the result is dropped here because
    // only that effect is wanted. Without this pass the search could miss a child whose name has
    // not been made yet.
    for (CBaseIsoItemInfo* child = parent->GetFirstChildItem(); child;
         child = child->GetNextSibling()) {
      child->GetOrMakeName(kind);
    }
  }
  return CIsoItemsTree::FindChild(name, kind, parent);
}

// Returns a new buffer from malloc that the caller owns and must release with free. Null means a
// missing argument or no memory.
char16_t* DataItemGetFullPath(CVorxDataCompilation* data, CBaseIsoItemInfo* item,
                              int32_t name_kind) {
  if (!data || !item) return nullptr;
  const NameKind kind = data->ToEngineNameKind(name_kind);
  std::u16string path;
  // Each step puts a parent's name in front: for b inside a, the path is first \b and then \a\b.
  // The loop ends at the item without a parent, so the root's name never appears.
  for (CBaseIsoItemInfo* at = item; at && at->GetParent(); at = at->GetParent()) {
    path = u"\\" + std::u16string(at->GetOrMakeName(kind)) + path;
  }
  // Only an item without a parent leaves the path empty, and it gets a single slash instead.
  if (path.empty()) path = u"/";
  // The extra character is the terminating zero, and the size is multiplied because malloc counts
  // bytes while the string counts 16-bit units.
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
  // The text is kept in the compilation so that the pointer outlives this call.
  // DataCompGetJolietVolumeLabel uses the same member, so a call of either getter replaces what
  // the other handed out.
  data->handed_out_label = data->GetUDFVolumeName();
  return data->handed_out_label.c_str();
}
// Picks the field by the number of the VolumeText value, so this list must stay in the enum's
// order. A number past the end gives null, and so does a negative one, which turns into a huge
// index.
template <typename Text>
Text* TextOf(VolumeTexts<Text>& texts, VolumeText which) {
  Text* const fields[] = {&texts.system,        &texts.volume_set,        &texts.publisher,
                          &texts.data_preparer, &texts.application,       &texts.copyright_file,
                          &texts.abstract_file, &texts.bibliographic_file};
  const auto index = static_cast<size_t>(ToNumber(which));
  return index < std::size(fields) ? fields[index] : nullptr;
}

// A null text is refused rather than taken as empty. To clear a field, the caller passes an empty
// string.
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

// An unknown number selects Automatic instead of failing. A return of 1 therefore says that there
// was a compilation, not that the number was known.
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

// The number is a position in kRevisions: 4 gives V250, while 6 or -1 falls back to the first
// entry, V102.
int32_t DataCompSetUDFRevision(CVorxDataCompilation* data, int32_t revision) {
  if (!data) return 0;
  data->settings().udf_revision =
      InRange(revision, std::size(kRevisions) - 1) ? kRevisions[revision] : kRevisions[0];
  return 1;
}
int32_t DataCompGetUDFRevision(const CVorxDataCompilation* data) {
  if (!data) return 0;
  // Searches the same table in reverse. A stored revision that is not in it is reported as 0, just
  // like the first entry.
  const auto* found = std::ranges::find(kRevisions, data->settings().udf_revision);
  return found == std::end(kRevisions) ? 0 : static_cast<int32_t>(found - std::begin(kRevisions));
}

// Numbers from 0 to that of Sparable are taken as they are, and others become Physical.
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

// The interface counts the other way round from the flag: 0 turns Mode 2 on, and every other
// number turns it off.
int32_t DataCompSetDataMode(CVorxDataCompilation* data, int32_t mode) {
  if (!data) return 0;
  data->SetMode2(mode == 0);
  return 1;
}
int32_t DataCompGetDataMode(const CVorxDataCompilation* data) {
  // Without a compilation the answer is 0, which is also the answer for Mode 2.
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
  // Unlike the UDF setters, this one refuses an unknown number and keeps the old level. Only 0 for
  // level 1 and 1 for level 2 are accepted.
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
  // The multibyte set has no number in this interface, since the setter stops at Dos, so it is
  // reported as 0.
  if (!data || data->GetIsoSettings().character_set == CharacterSet::Multibyte) return 0;
  return static_cast<int32_t>(data->GetIsoSettings().character_set);
}

int32_t DataCompHasLongNames(const CVorxDataCompilation* data) {
  return data && data->HasLongNames();
}

// This switch and those for longer paths, version suffixes and long Joliet names go through
// ChangeIso, because they are part of the ISO settings that decide which names fit.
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
// Sets only the caller's wish. The getter returns that wish too, while AllowSemicolonInLongNames
// may allow semicolons although it reads 0.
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
// The type also decides how the image path is read in the size estimate: as a file for File, as a
// directory for GeneratedFat, and not at all for the other two.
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
// A number outside 0 to VORX_BOOT_HARD_DISK means no emulation, and the getter treats a stored
// value in the same way.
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
// The limit takes effect only while cache_small_files is on, but it can be set before or after
// that switch.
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

namespace {

// What the boot image adds to the disc: its file, the drive it is read from, or the files of the
// floppy that is made.
uint64_t BootImageBytes(const BootSettings& boot) {
  // The image settings may stay filled in while booting is off, and they must not add to the size
  // then.
  if (!boot.bootable) return 0;
  const ScopedErrorRollback quiet;  // a missing image is told when the burn is prepared
  switch (boot.image_kind) {
    case BootImageKind::File: {
      FileInfoRecord info;
      const bool found = CPortableFile(boot.image_path, OpenMode::Read).GetFileInfo(&info);
      // A directory at this path adds nothing, since this kind of image has to be a single file.
      return found && !info.IsDirectory() ? info.size : 0;
    }
    case BootImageKind::LogicalDrive: {
      if (!boot.drive_index) return 0;
      // The index counts from A, so 2 gives C:\.
      const std::u16string root = {static_cast<char16_t>(u'A' + *boot.drive_index), u':', u'\\'};
      platform::VolumeSpace space;
      // Counts the whole capacity of the drive, not just the used part. A drive that cannot be
      // queried adds nothing.
      return platform::QueryVolumeSpace(root, &space) == platform::kSuccess ? space.total_bytes : 0;
    }
    case BootImageKind::GeneratedFat:
      return boot.image_path.empty() ? 0 : GetDirectoryTreeSize(boot.image_path);
    case BootImageKind::SharedFat: return 0;
  }
  return 0;
}

}  // namespace

// Adds three parts in bytes: the space allocated to the items, the file system structures and the
// boot image. The structures are estimated in blocks, so they are multiplied by the block size
// first.
uint64_t DataCompEstimateTotalSize(CVorxDataCompilation* data) {
  if (!data) return 0;
  return SumItemSizes(*data->GetRootItem()).allocated +
         DataCompEstimateStructureBlocks(data) * kDataBlockSize +
         BootImageBytes(data->settings().boot);
}

uint32_t DataCompEstimateSizeInBlocks(CVorxDataCompilation* data) {
  if (!data) return 0;
  const uint64_t blocks = DataCompEstimateTotalSize(data) / kDataBlockSize;
  // Even an empty compilation reports 300 blocks. The upper bound keeps a huge total from wrapping
  // round in the 32-bit result. Zero is returned only without a compilation.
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
  // The sum counts the root as a directory, and callers want only those below it: two folders in
  // the root give 3 - 1 = 2.
  return data ? SumItemSizes(*data->GetRootItem()).directories - 1 : 0;
}

const char16_t* DataCompGetJolietVolumeLabel(CVorxDataCompilation* data) {
  if (!data) return nullptr;
  data->handed_out_label = data->GetJolietVolumeName();
  return data->handed_out_label.c_str();
}

namespace {

// Returns a pointer into the given dates, so the setter can write through it. An unknown selector
// gives null, which the setter turns into a failure and the getter into 0.
std::optional<CPortableTime>* DateOf(VolumeDates& dates, VolumeDate which) {
  switch (which) {
    case VolumeDate::Creation: return &dates.creation;
    case VolumeDate::Modification: return &dates.modification;
    case VolumeDate::Effective: return &dates.effective;
    case VolumeDate::Expiration: return &dates.expiration;
  }
  return nullptr;
}

CPortableTime FromHalves(uint32_t low, uint32_t high) {
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // With low 5 and high 1 the result is 4294967301.
  return CPortableTime(static_cast<int64_t>((uint64_t{high} << 32) | low));
}

// The repertoire of each ISO 9660 character set, and the forbidden characters, listed once.
const char16_t* RepertoireText(CharacterSet set) {
  // Built on the first call and kept until the program ends, so the pointers handed out stay
  // valid. The entries are found by the number of the set and must keep the order of CharacterSet.
  static const std::u16string kLists[] = {ListRepertoire(CharacterSet::Iso9660),
                                          ListRepertoire(CharacterSet::Ascii),
                                          ListRepertoire(CharacterSet::Dos)};
  const auto index = static_cast<size_t>(ToNumber(set));
  return index < std::size(kLists) ? kLists[index].c_str() : nullptr;
}
const char16_t* ForbiddenText() {
  static const std::u16string kForbidden = ListForbiddenCharacters();
  return kForbidden.c_str();
}

// The meaning of the result depends on the kind: for ISO and Joliet it lists the characters of the
// set, but for UDF it lists the forbidden ones.
const char16_t* NameCharacters(CharacterSet set, int32_t name_kind) {
  switch (name_kind) {
    case kNameKindIso:
    case kNameKindJoliet: return RepertoireText(set);
    case kNameKindUdf: return ForbiddenText();
    default: return nullptr;
  }
}

}  // namespace

int32_t DataCompSetDate(CVorxDataCompilation* data, VolumeDate which, uint32_t low, uint32_t high) {
  std::optional<CPortableTime>* date = data ? DateOf(data->settings().dates, which) : nullptr;
  if (!date) return 0;
  *date = FromHalves(low, high);
  return 1;
}
int64_t DataCompGetDate(const CVorxDataCompilation* data, VolumeDate which) {
  if (!data) return 0;
  // DateOf needs dates it may change, so the const getter works on a copy. Only the number leaves
  // this function, never a pointer into the copy.
  VolumeDates dates = data->settings().dates;
  const std::optional<CPortableTime>* date = DateOf(dates, which);
  // A date that was never set reads as 0, the same as an unknown selector.
  return date && *date ? (*date)->GetTime64() : 0;
}
int32_t DataCompSetFileTimeMode(CVorxDataCompilation* data, int32_t mode, uint32_t low,
                                uint32_t high) {
  if (!data) return 0;
  // An unknown mode becomes 0. The time is handed over with every mode, not only with Fixed.
  data->SetFileDateMode(InRange(mode, kLastFileTimeMode) ? static_cast<uint32_t>(mode) : 0,
                        FromHalves(low, high));
  return 1;
}
int32_t DataCompGetFileTimeMode(const CVorxDataCompilation* data) {
  return data ? static_cast<int32_t>(ToNumber(data->GetFileDateMode())) : 0;
}
int64_t DataCompGetFileTime(const CVorxDataCompilation* data) {
  return data ? data->GetFixedFileDate().GetTime64() : 0;
}

const char16_t* DataCompGetNameCharacters(const CVorxDataCompilation* data, int32_t name_kind) {
  return data ? NameCharacters(data->GetIsoSettings().character_set, name_kind) : nullptr;
}
const char16_t* DataCompGetStrictNameCharacters(int32_t name_kind) {
  return NameCharacters(CharacterSet::Iso9660, name_kind);
}
// Answers null for UDF, so a caller never receives the forbidden characters in place of the usable
// ones.
const char16_t* DataCompGetISONameCharacters(const CVorxDataCompilation* data, int32_t name_kind) {
  return name_kind == kNameKindUdf ? nullptr : DataCompGetNameCharacters(data, name_kind);
}
int32_t DataCompSetNameKind(CVorxDataCompilation* data, int32_t name_kind) {
  if (!data) return 0;
  // The kind is stored already translated, so some of the caller's number is lost: 3 for UDF is
  // kept as the long name, and DataCompGetNameKind reports it as 2.
  data->settings().name_mode =
      data->ToEngineNameKind(InRange(name_kind, kNameKindUdf) ? name_kind : 0);
  return 1;
}
int32_t DataCompGetNameKind(const CVorxDataCompilation* data) {
  if (!data) return 0;
  switch (data->settings().name_mode) {
    case NameKind::IsoLevel1:
    case NameKind::IsoLevel2: return kNameKindIso;
    case NameKind::Long: return kNameKindJoliet;
    default: return 0;
  }
}

// Parameters are numbered from 1, and a number outside the array is refused.
int32_t DataCompSetMultisessionParam(CVorxDataCompilation* data, int32_t number, uint32_t value) {
  if (!data || number < 1 || static_cast<size_t>(number) > kMultisessionParams) return 0;
  MultisessionSettings settings = data->GetMultisessionSettings();
  // A value too large for this parameter is replaced by 0 and the call still succeeds: number 4
  // with value 7 stores 0 in element 3.
  if (number == kBoundedParam && value > kLastBoundedParamValue) value = 0;
  settings.parameters[static_cast<size_t>(number - 1)] = value;
  // Only the values change: the disc is left open as before.
  const bool allowed = data->settings().multisession_allowed;
  data->SetMultisessionSettings(settings);
  // The flag has to be restored after the setter has run, as an earlier write could not undo what
  // the setter does to it.
  data->settings().multisession_allowed = allowed;
  return 1;
}
uint32_t DataCompGetMultisessionParam(const CVorxDataCompilation* data, int32_t number) {
  if (!data || number < 1 || static_cast<size_t>(number) > kMultisessionParams) return 0;
  return data->GetMultisessionSettings().parameters[static_cast<size_t>(number - 1)];
}

int32_t DataCompSetBootLocale(CVorxDataCompilation* data, int32_t locale) {
  if (!data) return 0;
  // Stores the text number, not the caller's number: 0 becomes 53 and 19 becomes 72. An unknown
  // language such as 25 becomes 3 and is stored as 56.
  data->settings().boot.dos_language =
      kFirstLocaleText + (InRange(locale, kLastLocale) ? locale : kUsEnglishLocale);
  return 1;
}
int32_t DataCompGetBootLocale(const CVorxDataCompilation* data) {
  if (!data) return kUsEnglishLocale;
  // With no language stored this gives 0 - 53 = -53, which fails the range check and is reported
  // as US English.
  const int32_t locale = data->settings().boot.dos_language.value_or(0) - kFirstLocaleText;
  return InRange(locale, kLastLocale) ? locale : kUsEnglishLocale;
}
int32_t DataCompSetBootStartSector(CVorxDataCompilation* data, uint16_t segment) {
  if (!data) return 0;
  // The value is kept as the load segment, without any conversion or check.
  data->settings().boot.load_segment = segment;
  return 1;
}
uint16_t DataCompGetBootStartSector(const CVorxDataCompilation* data) {
  return data ? data->settings().boot.load_segment : 0;
}
int32_t DataCompSetBootSectorCount(CVorxDataCompilation* data, uint16_t count) {
  if (!data) return 0;
  data->settings().boot.sector_count = count;
  return 1;
}
uint16_t DataCompGetBootSectorCount(const CVorxDataCompilation* data) {
  return data ? data->settings().boot.sector_count : 0;
}
int32_t DataCompIsDosBootImagePath(const char16_t* path) {
  return path && IsDosBootImagePath(path);
}

int32_t DataCompCanAppend(const CVorxDataCompilation* data) { return data && data->CanAppend(); }
// The switch reaches further than network drives: in NeedsCaching it also covers optical drives
// and floppies.
int32_t DataCompSetCacheFromNetwork(CVorxDataCompilation* data, int32_t on) {
  return SetSwitch(data, on, [](CVorxDataCompilation& d) -> bool& { return d.cache_from_network; });
}
int32_t DataCompGetCacheFromNetwork(const CVorxDataCompilation* data) {
  return data && data->cache_from_network;
}

uint64_t DataCompGetFixedDataSize(CVorxDataCompilation* data) {
  if (!data) return 0;
  return SumKeptItemSizes(*data->GetRootItem()).allocated;
}

}  // namespace vorx
