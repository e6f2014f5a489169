/*
 * Builds a data disc's item tree for a caller, logs its settings before a burn and takes over the
 * content of an earlier session. The flat functions at the end turn null objects away and pass
 * their work to the compilation or its main tree, which owns the items they answer. A burn enters
 * through GetGeneratorLibraryName, which prepares the boot folder and the data mode before the
 * base class chooses the generator. Both imports empty the main tree first and fill it through
 * TakeVolumeItems, so items added before an import are lost.
 */
#include "ExtendedInterfaces/data_compilation.h"
#include "ExtendedInterfaces/data_items.h"
#include "ExtendedInterfaces/flat_switch.h"

#include <algorithm>
#include <new>

#include "compilation/boot/dos_languages.h"
#include "compilation/sessions/track_import.h"
#include "contracts/file_system/volume_snapshots.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/discs/disc_info.h"
#include "core/operations/drive_survey.h"
#include "core/text/message_file.h"
#include "core/versions/medium_masks.h"
#include "foundation/files/portable_file.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/format.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"
#include "support/media_info.h"
#include "support/text/text.h"
#include "vorx/volume_extensions.h"

namespace vorx {
namespace {

constexpr std::u16string_view kErrorSource = u"ExtendedInterfaces\\DataCompilation";
// The longest path that the tree's look-up takes, the root's name and separator included.
constexpr size_t kLongestPath = 1040;
// The flat interface's number for "no drive"; inside the settings the same state is an empty
// optional.
constexpr int32_t kNoDrive = -1;
// One of the interface's name kinds, which DataCompFindChild takes, not a value of the engine's
// NameKind.
constexpr int32_t kUdfNameKind = 3;
constexpr int32_t kLastTrack = -1;

// For the switches in the settings report.
const char16_t* YesNo(bool on) { return on ? u"yes" : u"no"; }

// The underline is as long as the title: "Volume labels:" gets 14 signs.
std::u16string Section(std::u16string_view title) {
  return std::u16string(title) + u"\n" + std::u16string(title.size(), u'=') + u"\n";
}

// Lines under a sub-heading are indented once more.
std::u16string Line(std::u16string_view label, std::u16string_view value, bool under = false) {
  // Values start in one column, counted with the indent. " Mode:" has 6 characters and gets 40
  // spaces. A label that reaches 46 with its indent would have its value follow without a gap, so
  // new labels must stay shorter.
  constexpr size_t kValueColumn = 46;
  std::u16string line = (under ? u"  " : u" ") + std::u16string(label);
  if (line.size() < kValueColumn) line.resize(kValueColumn, u' ');
  return line + std::u16string(value) + u"\n";
}

// Gives the flat functions their rule that a null parent means the root of the main tree.
CBaseIsoItemInfo* ParentOr(CVorxDataCompilation& data, CBaseIsoItemInfo* parent) {
  return parent ? parent : data.GetRootItem();
}

// Where the drive cannot tell, the disc is taken for a CD.
DISC_MEDIA_TYPE MediumInDrive(CDRDriver& drive) {
  // ImportSession uses the answer twice: to choose the track to continue and as the compilation's
  // new medium.
  MediumTypes types;
  return drive.GetMediumTypes(types) == DriveError::Ok ? types.in_drive : DISC_MEDIA_TYPE::CD;
}

// The blocks that the disc's sessions take up, as the drive counts them; a closed disc counts too.
// What the drive reports on the way is no fault of the import.
uint32_t UsedBlocks(CDRDriver& drive) {
  // Entries made while this object lives are dropped again, so it must stand before the drive is
  // asked. The call's result is not looked at: an unwritten count stays 0, and a negative one
  // becomes 0 before the cast, which would otherwise make it huge.
  const ScopedErrorRollback quiet;
  int32_t used = 0;
  drive.ReadDiscStatus(used);
  return static_cast<uint32_t>(std::max(used, 0));
}

}  // namespace

// No boot drive is chosen at first, so DataCompGetBootLogicalDrive answers -1 until one is set.
CVorxDataCompilation::CVorxDataCompilation() { settings().boot.drive_index = std::nullopt; }

// Builds the text that GetGeneratorLibraryName logs. Sections that do not apply are left out: boot
// settings without a bootable disc, ISO 9660 for a pure UDF disc, UDF where there is none. A disc
// with both file systems gets both.
std::u16string CVorxDataCompilation::SettingsReport() {
  static constexpr const char16_t* kMultisession[] = {u"start", u"continue", u"no multisession"};
  // These tables are indexed by the values in the settings, which need not be the flat interface's
  // numbers: here the FAT generator is 3, while DataCompSetBootImageInputType takes 2 for it. The
  // order of the names must follow the settings' types.
  static constexpr const char16_t* kBootKinds[] = {u"image file", u"logical drive", u"unknown",
                                                   u"FAT generator", u"FAT shared"};
  static constexpr const char16_t* kEmulations[] = {
      u"no emulation", u"floppy 1.20 MB", u"floppy 1.44 MB", u"floppy 2.88 MB", u"hard drive"};
  static constexpr const char16_t* kUdfModes[] = {u"automatic", u"manual", u"unknown", u"DVDVideo"};
  static constexpr const char16_t* kPartitions[] = {u"physical", u"virtual", u"sparable"};
  static constexpr const char16_t* kRevisions[] = {u"1.02", u"1.50", u"2.01",
                                                   u"2.00", u"2.50", u"2.60"};
  static constexpr const char16_t* kCharacterSets[] = {u"ISO 9660 (standard ISO CD-ROM)", u"ASCII",
                                                       u"DOS", u"MUB"};
  // In the order of VolumeText, because the loop below casts the index to that type.
  static constexpr const char16_t* kTextLabels[] = {
      u"System identifier:", u"Volume set:",     u"Publisher:",     u"Data preparer:",
      u"Application:",       u"Copyright file:", u"Abstract file:", u"Bibliographic file:"};
  // Looks a value up in one of the tables, whether it is an enumeration or a plain number. Values
  // beyond the table give "unknown": an emulation of 5 does, as the five names end at 4. A
  // negative number becomes a very large index and ends there too.
  const auto name = [](const auto& names, auto value) -> std::u16string_view {
    size_t index = 0;
    if constexpr (std::is_enum_v<decltype(value)>) {
      index = static_cast<size_t>(ToNumber(value));
    } else {
      index = static_cast<size_t>(value);
    }
    return index < std::size(names) ? names[index] : u"unknown";
  };
  // The quotes make an empty text and blanks at its ends visible in the log.
  const auto quoted = [](std::u16string_view text) { return u"'" + std::u16string(text) + u"'"; };
  const BootSettings& boot = settings().boot;
  const IsoSettings& iso = GetIsoSettings();
  std::u16string report = Section(u"Multisession status:");
  report += Line(u"Multisession type:", name(kMultisession, GetMultisessionType())) + u" \n";
  if (boot.bootable) {
    report += Section(u"Bootable status:");
    report += Line(u"Boot image input type:", name(kBootKinds, boot.image_kind));
    report += Line(u"Boot image file or dev:", quoted(boot.image_path));
    // Without a language of the caller's choice, the log shows the default one.
    report += Line(u"Boot locale:",
                   LoadApiString(boot.dos_language.value_or(GetDefaultDosLanguage().text_number)));
    report += Line(u"Use expert settings:", YesNo(boot.expert_settings));
    // The emulation, message and sector values are logged only when the expert settings are in
    // use.
    if (boot.expert_settings) {
      report += Line(u"Emulation type:", name(kEmulations, boot.emulation));
      report += Line(u"Boot message:", quoted(ConvertToWide(boot.message)));
      // The braces widen the number to the type that the format reads; a field too wide for it
      // would not compile.
      report += Line(u"Start sector:", FormatStringW(u"0x%x", uint32_t{boot.load_segment}));
      report += Line(u"Sectors count:", FormatStringW(u"%d", int32_t{boot.sector_count}));
      report += u" \n";
    }
  }
  if (!IsUDFOnly()) {
    report += Section(u"ISO 9660 file system settings:");
    report += Line(u"Data mode:", iso.mode2 ? u"Mode 2/XA" : u"Mode 1");
    report += Line(u"File system:", IsIso1999()  ? u"ISO 9660:1999"
                                    : iso.joliet ? u"ISO 9660 + Joliet"
                                                 : u"ISO 9660 only");
    // File name level, character set and Rock Ridge are not logged for ISO 9660:1999.
    if (!IsIso1999()) {
      report += Line(u"File name length (ISO):", iso.level == NameKind::IsoLevel1
                                                     ? u"Max. of 11 = 8 + 3 chars (Level 1)"
                                                     : u"Max. of 31 chars (Level 2)");
      report += Line(u"Character set (ISO):", name(kCharacterSets, iso.character_set));
      report += Line(u"Add Rock Ridge extensions:", YesNo(IsRockRidge()));
    }
    report += u" \n";
    report += Line(u"Allow path depth of more than 8 dirs:", YesNo(iso.deeper_than_8));
    report += Line(u"Allow more than 255 characters in path:", YesNo(iso.more_than_255_characters));
    // The setting says that the version is added while the label says that it is not, hence the
    // negation.
    report += Line(u"Do not add the ISO file version extension:", YesNo(!iso.version_extension));
    report += Line(u"Allow more than 64 characters for Joliet:", YesNo(iso.long_joliet_names));
    report += u" \n";
  }
  if (HasUdf()) {
    report += Section(u"UDF file system settings:");
    report += Line(u"Mode:", name(kUdfModes, settings().udf_mode));
    if (settings().udf_mode == UdfMode::Manual) {
      report += Line(u"Partition type:", name(kPartitions, GetUDFPartitionType()));
      report += Line(u"File system revision:", name(kRevisions, settings().udf_revision));
    }
    report += u" \n";
  }
  report += Section(u"Volume labels:");
  // Takes the getter as an argument, so that the 8-bit ISO texts, converted on the way, and the
  // 16-bit Joliet texts share one loop and one set of labels.
  const auto texts = [&](const auto& of) {
    std::u16string lines;
    for (size_t i = 0; i < std::size(kTextLabels); ++i) {
      lines += Line(kTextLabels[i], quoted(of(static_cast<VolumeText>(i))), /*under=*/true);
    }
    return lines;
  };
  if (!IsUDFOnly()) {
    report += Line(u"ISO volume label:", quoted(GetIsoVolumeName()));
    report +=
        texts([&](VolumeText which) { return ConvertToWide(DataCompGetISOText(this, which)); });
    if (iso.joliet) {
      report += u" \n" + Line(u"Joliet volume label:", quoted(GetJolietVolumeName()));
      report += texts([&](VolumeText which) { return DataCompGetJolietText(this, which); });
    }
    if (IsBridge()) report += u" \n";
  }
  if (HasUdf()) report += Line(u"UDF volume label:", quoted(GetUDFVolumeName()));
  report += u" \n";
  report += Section(u"Cache status:");
  report += Line(u"Cache files from disk or network:", YesNo(cache_from_network));
  report += Line(u"Cache small files:", YesNo(cache_small_files));
  report += Line(u"Small files size limit:",
                 FormatStringW(u"%u bytes", static_cast<uint32_t>(small_file_limit)));
  return report;
}

// Adds the folder's entries below the parent, depth first; the boot folder itself is depth 0. A
// failure at any level ends the whole walk with an error entry, and the items inserted so far stay
// in the tree.
bool CVorxDataCompilation::AddFolderToTree(const std::u16string& folder, CIsoItemsTree& tree,
                                           CBaseIsoItemInfo& parent, int depth) {
  // A link to a folder above would lead on for ever.
  if (depth >= CBaseIsoItemInfo::kMaxImportDepth) {
    AddVisibleError(u"The folder of the boot image is nested too deeply: " + folder);
    return false;
  }
  const CPortableFile directory(folder, OpenMode::Read);
  auto entry = directory.EnumerateDirectory();
  for (; entry->IsValid(); entry->Next()) {
    CPortableFile* const file = entry->GetFile();
    if (!file) continue;
    CBaseIsoItemInfo* const item =
        tree.InsertItem(std::make_unique<CBaseIsoItemInfo>(this, *file), &parent);
    // An item that the tree did not take is passed over together with its subfolders, since there
    // is no parent to put them under.
    if (item && entry->GetInfo().IsDirectory()) {
      item->AddAttributes(kFileAttributeDirectory);
      if (!AddFolderToTree(entry->GetPath(), tree, *item, depth + 1)) return false;
    }
  }
  // The loop ends in the same way after the last entry and after a read error, so only this check
  // tells a complete folder from one cut short.
  if (entry->GetError()) {
    AddVisibleError(u"The folder of the boot image cannot be read: " + folder);
    return false;
  }
  return true;
}

// The FAT image of the boot floppy is made of the boot folder's files, which the second tree
// holds for it.
bool CVorxDataCompilation::PrepareBootFolder() {
  // Any other boot setting removes the second tree, so that boot files from an earlier preparation
  // do not reach this burn.
  const BootSettings& boot = settings().boot;
  if (!boot.bootable || boot.image_kind != BootImageKind::GeneratedFat) {
    RemoveSecondTree();
    return true;
  }
  InstallSecondTree();
  return AddFolderToTree(boot.image_path, *GetSecondTree(), *GetSecondRootItem(), 0);
}

// The order matters: the settings are logged first, so the log has them even when a later step
// fails, and the boot files and data mode are settled before the base works on the compilation. An
// empty name is answered when the boot folder cannot be taken in.
std::u16string CVorxDataCompilation::GetGeneratorLibraryName(const CTransferSettings* settings,
                                                             CProgress* progress) {
  // The report goes into the error list as an ordinary entry, though it is no error.
  ERRAdd(CTextError(SettingsReport(), kErrorSource, __LINE__));
  // Set at each call, so the compilation carries the time of the burn and not that of its
  // creation.
  SetCompilationTime(CPortableTime::Now());
  if (!PrepareBootFolder()) return {};
  ReportPreparation(InterfacePhase::NamingItems);
  ChooseUdfDataMode();
  return CAPIIsoCompilation::GetGeneratorLibraryName(settings, progress);
}

// Does nothing unless the caller has set an extended progress object and the compilation has a
// progress record that is not aborted.
void CVorxDataCompilation::ReportPreparation(InterfacePhase step) {
  CProgress* const progress = GetProgress();
  if (extended_progress_ && progress && !progress->IsAborted())
    extended_progress_->SetInterfacePhase(step);
}

// Applies to a pure UDF compilation with an active recorder that has a driver; otherwise the
// caller's mode stands. Mode 2 wins where both modes are possible, and with neither the setting is
// left alone.
void CVorxDataCompilation::ChooseUdfDataMode() {
  CRecorderInfo* const recorder = GetVorxAPI().GetActiveBurnRecorder();
  if (!IsUDFOnly() || !recorder || !recorder->GetDriver()) return;
  const SupportedWriteModes modes = GetSupWriteMode(GetMediumTypeMask());
  if (HasAny(modes, SupportedWriteModes::Mode2)) {
    SetMode2(true);
  } else if (HasAny(modes, SupportedWriteModes::Mode1)) {
    SetMode2(false);
  }
}

// Replaces the main tree with the items of the disc's session and takes over its texts, label and
// medium. The checks before the tree is cleared leave the caller's items in place; a failure after
// that leaves an empty tree.
bool CVorxDataCompilation::ImportSession(CRecorderInfo& device, int32_t track) {
  if (GetMultisessionType() != MultisessionType::Continue) {
    AddVisibleError(u"Only a compilation that continues a disc imports its last session.");
    return false;
  }
  // What an earlier import left is forgotten before the disc is looked at, so after a failure
  // GetCDStamp answers null and the previous size is 0.
  session_.reset();
  previous_session_blocks_ = 0;
  CDRDriver* const drive = device.GetDriver();
  // The disc information is read afresh, as the disc may have been changed or written since the
  // last time.
  const std::unique_ptr<CTrackInfo> disc = drive ? drive->GetDiscInfo(/*reread=*/true) : nullptr;
  const int32_t tracks = disc ? disc->GetTrackCount() : 0;
  // A count of 0 also stands for a missing driver or missing disc information. Tracks count from
  // 0: with 3 tracks, 0 to 2 and -1 pass, while 3 is refused.
  if (tracks == 0 || track < kLastTrack || track >= tracks) {
    AddVisibleError(u"The disc in the drive holds no such session to continue.");
    return false;
  }
  const DISC_MEDIA_TYPE medium = MediumInDrive(*drive);
  // On a disc of 3 tracks, -1 becomes 2, the last; where one file system grows across the disc it
  // becomes 0, the first. A track that the caller names is taken as it is.
  const uint32_t number = track != kLastTrack ? static_cast<uint32_t>(track)
                          : KeepsOneGrowingFileSystem(*drive, *disc, medium)
                              ? 0
                              : static_cast<uint32_t>(tracks - 1);
  // The volume's UDF side is asked for only when the compilation writes UDF itself.
  const uint32_t flags = HasUdf() ? VORX_IMPORT_UDF : 0;
  GetFirstTree()->Clear();
  ImportedVolume imported = ImportDataTrackInto(
      &device, number, flags, [&](IVorxFileSystemVolume& volume, IVorxFileSystemEntry& root) {
        return TakeVolumeItems(volume, root);
      });
  // The tree may hold part of the items by now, so it is emptied again.
  if (imported.result != VORX_IMPORT_OK) {
    GetFirstTree()->Clear();
    AddVisibleError(u"The session of the disc in the drive cannot be continued.");
    return false;
  }
  // Kept as a member because GetCDStamp hands out the stamp inside it.
  session_ = std::move(imported.session);
  ApplyImportedSession(*session_);
  // A blank label on the disc leaves the compilation's own labels as they are; any other replaces
  // the ISO, Joliet and UDF labels alike.
  const std::u16string label(Trim(imported.volume_name));
  if (!label.empty()) DataCompSetISOVolumeLabel(this, label.c_str());
  // The next session is burned to a disc of this kind alone.
  SetMediumType(medium);
  previous_session_blocks_ = UsedBlocks(*drive);
  return true;
}

// Works on a volume that the caller has opened, with no drive involved. So session_ stays null and
// the block count 0, and GetCDStamp and DataCompGetPreviousSessionSize answer as if nothing had
// been imported.
bool CVorxDataCompilation::ImportVolume(IVorxFileSystemVolume& volume) {
  session_.reset();
  previous_session_blocks_ = 0;
  GetFirstTree()->Clear();
  const VorxPtr<IVorxFileSystemEntry> root(volume.GetRootEntry());
  if (!root || !TakeVolumeItems(volume, *root)) {
    GetFirstTree()->Clear();
    AddVisibleError(u"The items of the volume to continue cannot be read.");
    return false;
  }
  settings().imported_udf_start_block = std::nullopt;  // unless the volume's UDF tells it
  // Filled with copies of the extensions, since the volume belongs to the caller. This record ends
  // with the call, whereas ImportSession keeps its own. An extension that gives no copy is left
  // out.
  CAPISessionVolumeInfo session;
  for (int32_t i = 0; i < volume.GetExtensionCount(); ++i) {
    if (auto copy = CloneVolumeExtension(volume.GetExtension(i)))
      session.extensions.push_back(std::move(copy));
  }
  ApplyImportedSession(session);
  const std::u16string label(Trim(TextOrEmpty(volume.GetName())));
  if (!label.empty()) DataCompSetISOVolumeLabel(this, label.c_str());
  return true;
}

// Shared by both imports. The texts are taken before the items, so they stay set even when the
// items cannot be read; the callers then clear the tree.
bool CVorxDataCompilation::TakeVolumeItems(IVorxFileSystemVolume& volume,
                                           IVorxFileSystemEntry& root) {
  TakeDescriptorTexts(volume);
  return GetRootItem()->AddEntriesFromFileSystemDirectory(root);
}

// The texts of the continued volume's descriptor go on into the next one, where it has them.
void CVorxDataCompilation::TakeDescriptorTexts(IVorxFileSystemVolume& volume) {
  const auto* texts = FindExtensionOf<IVorxFSVolumeExtDescriptorTexts>(volume);
  if (!texts) return;
  // In the order of VolumeText, as the index is cast to it below; a getter out of place would put
  // its text into the wrong field.
  const VORX_WCHAR* const given[] = {texts->GetSystem(),       texts->GetVolumeSet(),
                                     texts->GetPublisher(),    texts->GetDataPreparer(),
                                     texts->GetApplication(),  texts->GetCopyrightFile(),
                                     texts->GetAbstractFile(), texts->GetBibliographicFile()};
  for (size_t i = 0; i < std::size(given); ++i) {
    // A text that the volume does not have leaves the compilation's own in place.
    if (!given[i]) continue;
    const auto which = static_cast<VolumeText>(i);
    DataCompSetISOText(this, which, given[i]);
    DataCompSetJolietText(this, which, given[i]);
  }
}

// Null, and no exception, when there is no memory for the object, as callers of the flat interface
// expect an answer.
CVorxDataCompilation* DataCompCreate() { return new (std::nothrow) CVorxDataCompilation; }
void DataCompFree(CVorxDataCompilation* data) { delete data; }

// The path is opened here only to make sure that it names a readable file; a folder is refused
// with an error entry. The tree takes ownership of the new item, so the pointer answered must not
// be freed.
CBaseIsoItemInfo* DataCompAddFile(CVorxDataCompilation* data, CBaseIsoItemInfo* parent,
                                  const char16_t* source_path) {
  if (!data || !source_path) return nullptr;
  const CPortableFile source(source_path, OpenMode::Read);
  FileInfoRecord info;
  if (!source.GetFileInfo(&info) || info.IsDirectory()) {
    AddTextError(u"The file " + std::u16string(source_path) + u" cannot be read.", kErrorSource,
                 __LINE__);
    return nullptr;
  }
  return data->GetFirstTree()->InsertItem(std::make_unique<CBaseIsoItemInfo>(data, source),
                                          ParentOr(*data, parent));
}

// A source folder that is missing, unreadable or really a file is no error: the directory is then
// made from nothing. The folder gives only its properties; its files must be added one by one.
CBaseIsoItemInfo* DataCompAddDirectory(CVorxDataCompilation* data, CBaseIsoItemInfo* parent,
                                       const char16_t* name, const char16_t* source_folder,
                                       uint64_t protection, int32_t allow_duplicate) {
  if (!data || !name) return nullptr;
  CBaseIsoItemInfo* under = ParentOr(*data, parent);
  if (!under->IsDirectory()) return nullptr;
  // Only the UDF name is compared, in the numbering of the flat interface.
  if (!allow_duplicate && DataCompFindChild(data, under, name, kUdfNameKind)) return nullptr;
  std::unique_ptr<CBaseIsoItemInfo> directory;
  if (source_folder && *source_folder) {
    const CPortableFile source(source_folder, OpenMode::Read);
    if (FileInfoRecord info; source.GetFileInfo(&info) && info.IsDirectory()) {
      directory = std::make_unique<CBaseIsoItemInfo>(data, source);
    }
  }
  // A directory without a usable source gets one moment for all three times, so they cannot
  // differ.
  if (!directory) {
    directory = std::make_unique<CBaseIsoItemInfo>(data);
    const CPortableTime now = CPortableTime::Now();
    directory->SetCreationTime(now);
    directory->SetAccessTime(now);
    directory->SetModificationTime(now);
  }
  // Set after the item is made, so the caller's name replaces the one that the source folder
  // brought.
  directory->SetName(name);
  // For a directory made from nothing, this is the step that marks it as one.
  directory->AddAttributes(kFileAttributeDirectory);
  directory->SetSize(0);
  // The cast keeps the low 32 bits: 0x100000002 sets the flags 2.
  DataItemSetProtectionFlags(directory.get(), static_cast<uint32_t>(protection));
  return data->GetFirstTree()->InsertItem(std::move(directory), under);
}

CBaseIsoItemInfo* DataCompFindItem(CVorxDataCompilation* data, const char16_t* path,
                                   int32_t name_kind) {
  if (!data) return nullptr;
  if (!path || !*path) return data->GetRootItem();
  const NameKind kind = data->ToEngineNameKind(name_kind);
  // The look-up wants the root's name in front, which callers leave out: with a root named DISC,
  // "A\B" is looked up as "DISC\A\B". The limit counts that prefix, so with this root a path may
  // have 1035 characters.
  const std::u16string full =
      std::u16string(data->GetRootItem()->GetOrMakeName(kind)) + u"\\" + path;
  if (full.size() > kLongestPath) return nullptr;
  return data->GetFirstTree()->FindByPath(full, kind);
}

int32_t DataCompRemoveFile(CVorxDataCompilation* data, CBaseIsoItemInfo* item) {
  // The tree is asked too, so an item of the boot folder's second tree is not removed through this
  // function.
  if (!data || !item || item->IsDirectory() || !data->GetFirstTree()->Contains(item)) return 0;
  data->GetFirstTree()->DeleteItem(item);
  return 1;
}

// In this and the next four functions the compilation is only checked for null; the answer comes
// from the item alone.
CBaseIsoItemInfo* DataItemGetFirstChild(CVorxDataCompilation* data, CBaseIsoItemInfo* item) {
  return data && item ? item->GetFirstChildItem() : nullptr;
}
CBaseIsoItemInfo* DataItemGetNextSibling(CVorxDataCompilation* data, CBaseIsoItemInfo* item) {
  return data && item ? item->GetNextSibling() : nullptr;
}
CBaseIsoItemInfo* DataItemGetParent(CVorxDataCompilation* data, CBaseIsoItemInfo* item) {
  return data && item ? item->GetParent() : nullptr;
}
int32_t DataItemIsDirectory(CVorxDataCompilation* data, CBaseIsoItemInfo* item) {
  return data && item && item->IsDirectory();
}
uint64_t DataItemGetSize(CVorxDataCompilation* data, CBaseIsoItemInfo* item) {
  return data && item ? item->GetSize() : 0;
}

// Sets all three labels despite its name, so a different Joliet or UDF label must be set after
// this call.
int32_t DataCompSetISOVolumeLabel(CVorxDataCompilation* data, const char16_t* label) {
  if (!data || !label) return 0;
  data->SetIsoVolumeName(label);
  data->SetJolietVolumeName(label);
  data->SetUDFVolumeName(label);
  return 1;
}

// The label is read back as the level 1 name of the root item, whose storage the pointer refers
// to; hence it must not be kept across a change of label.
const char16_t* DataCompGetISOVolumeLabel(CVorxDataCompilation* data) {
  if (!data) return nullptr;
  return data->GetRootItem()->GetOrMakeName(NameKind::IsoLevel1).data();
}

int32_t DataCompSetJoliet(CVorxDataCompilation* data, int32_t on) {
  if (!data) return 0;
  data->SetJoliet(on != 0);
  return 1;
}

int32_t DataCompSetRockRidge(CVorxDataCompilation* data, int32_t on) {
  return SetSwitch(data, on,
                   [](CVorxDataCompilation& d) -> bool& { return d.settings().rock_ridge; });
}
// Answers the stored switch, while the settings report asks IsRockRidge().
int32_t DataCompGetRockRidge(const CVorxDataCompilation* data) {
  return data && data->settings().rock_ridge;
}

int32_t DataCompSetFileSystemKind(CVorxDataCompilation* data, int32_t kind) {
  if (!data) return 0;
  // Unknown numbers are not refused: -1 or 3 selects ISO 9660, and the call still answers 1.
  const bool known = kind >= 0 && static_cast<uint32_t>(kind) <= ToNumber(FileSystemKind::Bridge);
  data->settings().file_system =
      known ? FileSystemKind{static_cast<uint32_t>(kind)} : FileSystemKind::Iso9660;
  return 1;
}
int32_t DataCompGetFileSystemKind(const CVorxDataCompilation* data) {
  return data ? static_cast<int32_t>(data->settings().file_system) : 0;
}

// Has an effect beyond this compilation, because the filter is set on all drives. ImportSession
// sets the compilation's medium without touching that filter.
int32_t DataCompSetMediumType(CVorxDataCompilation* data, uint32_t media) {
  if (!data) return 0;
  const DISC_MEDIA_TYPE converted = ConvertMediumTypeFromAPI(media);
  data->SetMediumType(converted);
  SetMediaTypeFilterOnAllDrives(converted);
  return 1;
}
uint32_t GetClientMediumType(CVorxDataCompilation* data) {
  return data ? ConvertMediumTypeToAPI(data->GetMediumTypeMask()) : 0;
}

int32_t DataCompSetMultisessionType(CVorxDataCompilation* data, int32_t type) {
  if (!data) return 0;
  // Any other number is stored as no multisession; a 7 is later read back as 2.
  const bool known =
      type == ToNumber(MultisessionType::Start) || type == ToNumber(MultisessionType::Continue);
  data->SetMultisessionType(known ? MultisessionType{type} : MultisessionType::None);
  return 1;
}
int32_t GetCompilationMultisessionType(CVorxDataCompilation* data) {
  if (!data) return ToNumber(MultisessionType::None);
  const MultisessionType type = data->GetMultisessionType();
  return type == MultisessionType::Start || type == MultisessionType::Continue
             ? ToNumber(type)
             : ToNumber(MultisessionType::None);
}

// Every negative number clears the choice, so -5 is read back as -1.
int32_t DataCompSetBootLogicalDrive(CVorxDataCompilation* data, int32_t drive) {
  if (!data) return 0;
  data->settings().boot.drive_index = drive < 0 ? std::nullopt : std::optional<int>(drive);
  return 1;
}
int32_t DataCompGetBootLogicalDrive(const CVorxDataCompilation* data) {
  // For a null object the answer is 0, which is also a drive's number, and not the -1 for none.
  if (!data) return 0;
  return data->settings().boot.drive_index.value_or(kNoDrive);
}

int32_t DataCompImportSession(CVorxDataCompilation* data, void* device, int32_t track) {
  if (!data) return 0;
  // The last error is cleared first, so that one from an earlier call is not taken for the outcome
  // of this import.
  GetVorxAPI().SetLastDriveError(DriveError::Ok);
  CRecorderInfo* const recorder = FromHandle(static_cast<VORX_DEVICE_HANDLE>(device));
  if (!recorder || !recorder->GetDriver()) {
    GetVorxAPI().SetLastDriveError(DriveError::NoDrive);
    return 0;
  }
  return data->ImportSession(*recorder, track);
}
uint64_t DataCompGetPreviousSessionSize(const CVorxDataCompilation* data) {
  // The drive counts in blocks, and callers get bytes. It is 0 before an import and after
  // ImportVolume.
  return data ? data->GetPreviousSessionBlocks() * kDataBlockSize : 0;
}

// The pointer is kept but not owned: the caller's object must outlive its use here, or be taken
// away again by passing null.
int32_t DataCompSetProgress(CVorxDataCompilation* data, CVorxExtendedProgress* progress) {
  if (!data) return 0;
  data->SetExtendedProgress(progress);
  return 1;
}
CVorxExtendedProgress* DataCompGetExtendedProgress(const CVorxDataCompilation* data) {
  return data ? data->GetExtendedProgress() : nullptr;
}

}  // namespace vorx
