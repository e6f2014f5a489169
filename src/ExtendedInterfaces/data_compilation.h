// The data compilation of the extended interface: a data disc that a caller fills item by item
// through the flat functions below and burns as a VORX_WRITE_EXTENDED record of kind 0. Made by
// DataCompCreate and freed by DataCompFree; the burn does not delete it. Used on one thread.
//
// The flat functions do nothing and answer 0 or null for a null object. Name kinds are 0 the
// caller's own name, 1 ISO 9660, 2 Joliet and 3 UDF.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ExtendedInterfaces/extended_progress.h"
#include "compilation/data/api_iso_compilation.h"
#include "compilation/tracks/import_info.h"
#include "core/devices/recorder_info.h"

namespace vorx {

class CVorxDataCompilation final : public CAPIIsoCompilation {
 public:
  CVorxDataCompilation();

  // Logs the settings, then names the items and answers the generator as the base does.
  std::u16string GetGeneratorLibraryName(const CTransferSettings* settings,
                                         CProgress* progress) override;

  bool AllowSemicolonInLongNames() const override;
  // Mode 1 discs are not continued.
  bool CanAppend() const { return GetIsoSettings().mode2; }

  // The engine's name kind for the interface's: ISO 9660 in the level in use, and one long name
  // for Joliet and UDF.
  NameKind ToEngineNameKind(int32_t kind) const;

  // Continues the session of the track (from 0; -1 the last, or the first where the disc keeps
  // one file system that grows) of the disc in the drive, which the compilation must be set to
  // continue. The compilation takes the disc's medium. False, after an error entry, when it cannot
  // be read.
  bool ImportSession(CRecorderInfo& device, int32_t track);
  // Continues a volume of an earlier session that the caller opened, with its items, texts and
  // labels. There is no stamp of its disc, so the burn accepts any. False, after an error entry,
  // when its items cannot be read.
  bool ImportVolume(IVorxFileSystemVolume& volume);
  // Of the imported disc, which the burn accepts alone; null before an import.
  const IDiscStamp* GetCDStamp() const { return session_ ? session_->stamp.get() : nullptr; }
  uint64_t GetPreviousSessionBlocks() const { return previous_session_blocks_; }

  // Files below the limit, when small files are cached, are copied to the cache first.
  bool cache_small_files = false;
  // Files on network drives, CD-ROMs and floppies are copied to the cache first.
  bool cache_from_network = false;
  uint64_t small_file_limit = 0x8000;  // bytes
  bool allow_semicolon = false;
  std::u16string handed_out_label;  // the last that a getter answered
  // A value of the caller's that the compilation keeps.
  void SetDataOption(int32_t value) { data_option_ = value; }
  int32_t GetDataOption() const { return data_option_; }

  // The caller's, used when the burn has no progress record of its own.
  void SetExtendedProgress(CVorxExtendedProgress* progress) { extended_progress_ = progress; }
  CVorxExtendedProgress* GetExtendedProgress() const { return extended_progress_; }
  // Tells the caller's progress object that a step of the preparation begins, unless the burn
  // was stopped.
  void ReportPreparation(InterfacePhase step);

 protected:
  bool NeedsCaching(const CBaseIsoItemInfo& item) override;

 private:
  std::u16string SettingsReport();
  bool PrepareBootFolder();
  void TakeDescriptorTexts(IVorxFileSystemVolume& volume);
  bool TakeVolumeItems(IVorxFileSystemVolume& volume, IVorxFileSystemEntry& root);
  // Mode 2 where every medium of the compilation can be written so, when it is burned.
  void ChooseUdfDataMode();
  bool AddFolderToTree(const std::u16string& folder, CIsoItemsTree& tree, CBaseIsoItemInfo& parent,
                       int depth);

  CVorxExtendedProgress* extended_progress_ = nullptr;
  std::unique_ptr<CAPISessionVolumeInfo> session_;
  uint64_t previous_session_blocks_ = 0;
  int32_t data_option_ = 0;
};

CVorxDataCompilation* DataCompCreate();
void DataCompFree(CVorxDataCompilation* data);

// Items of the main tree. A parent of null is the root.
// A file, which is opened for reading only. Null when it cannot be added.
CBaseIsoItemInfo* DataCompAddFile(CVorxDataCompilation* data, CBaseIsoItemInfo* parent,
                                  const char16_t* source_path);
// A directory, with the times and attributes of `source_folder` when that is a folder, else empty
// and of now. `protection` holds the item's protection flags (data_items.h) in its low half.
// Unless `allow_duplicate`, null when the parent has a child of that UDF name.
CBaseIsoItemInfo* DataCompAddDirectory(CVorxDataCompilation* data, CBaseIsoItemInfo* parent,
                                       const char16_t* name, const char16_t* source_folder,
                                       uint64_t protection, int32_t allow_duplicate);
// Components are separated by '\'. The root for a null or empty path; null for a path longer
// than the tree's look-up takes.
CBaseIsoItemInfo* DataCompFindItem(CVorxDataCompilation* data, const char16_t* path,
                                   int32_t name_kind);
// Removes a file; 0 for a directory or the root.
int32_t DataCompRemoveFile(CVorxDataCompilation* data, CBaseIsoItemInfo* item);
CBaseIsoItemInfo* DataItemGetFirstChild(CVorxDataCompilation* data, CBaseIsoItemInfo* item);
CBaseIsoItemInfo* DataItemGetNextSibling(CVorxDataCompilation* data, CBaseIsoItemInfo* item);
CBaseIsoItemInfo* DataItemGetParent(CVorxDataCompilation* data, CBaseIsoItemInfo* item);
int32_t DataItemIsDirectory(CVorxDataCompilation* data, CBaseIsoItemInfo* item);
uint64_t DataItemGetSize(CVorxDataCompilation* data, CBaseIsoItemInfo* item);

// Options.
int32_t DataCompSetISOVolumeLabel(CVorxDataCompilation* data, const char16_t* label);
// Valid while the object lives and the label is unchanged.
const char16_t* DataCompGetISOVolumeLabel(CVorxDataCompilation* data);
int32_t DataCompSetJoliet(CVorxDataCompilation* data, int32_t on);
int32_t DataCompSetRockRidge(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetRockRidge(const CVorxDataCompilation* data);
// 0 ISO 9660, 1 UDF, 2 both; others are 0.
int32_t DataCompSetFileSystemKind(CVorxDataCompilation* data, int32_t kind);
int32_t DataCompGetFileSystemKind(const CVorxDataCompilation* data);
// A VORX_MEDIA_TYPE, which also becomes the filter of every drive.
int32_t DataCompSetMediumType(CVorxDataCompilation* data, uint32_t media);
uint32_t GetClientMediumType(CVorxDataCompilation* data);
// 0 start, 1 continue, anything else none.
int32_t DataCompSetMultisessionType(CVorxDataCompilation* data, int32_t type);
// 2 for a null object.
int32_t GetCompilationMultisessionType(CVorxDataCompilation* data);
// Of a boot image read from a drive; -1 for none.
int32_t DataCompSetBootLogicalDrive(CVorxDataCompilation* data, int32_t drive);
int32_t DataCompGetBootLogicalDrive(const CVorxDataCompilation* data);
int32_t DataCompSetProgress(CVorxDataCompilation* data, CVorxExtendedProgress* progress);
CVorxExtendedProgress* DataCompGetExtendedProgress(const CVorxDataCompilation* data);

// Further items and names.
// Removes a directory with its contents; the root only loses its children. 0 for a file.
int32_t DataCompRemoveDirectory(CVorxDataCompilation* data, CBaseIsoItemInfo* directory);
// Moves the item below the target directory, or with mode 1 copies it there. An item of the same
// name there is replaced only with `replace`. 0 for a move into the item's own parent, into the
// item itself or below it.
int32_t DataCompMoveItem(CVorxDataCompilation* data, CBaseIsoItemInfo* item,
                         CBaseIsoItemInfo* target, int32_t mode, int32_t replace);
CBaseIsoItemInfo* DataCompFindChild(CVorxDataCompilation* data, CBaseIsoItemInfo* parent,
                                    const char16_t* name, int32_t name_kind);
// "/" for the root, else '\' before each name below it. The caller frees it with free().
char16_t* DataItemGetFullPath(CVorxDataCompilation* data, CBaseIsoItemInfo* item,
                              int32_t name_kind);

// Further options, in the interface's numbers.
int32_t DataCompSetJolietVolumeLabel(CVorxDataCompilation* data, const char16_t* label);
int32_t DataCompSetUDFVolumeLabel(CVorxDataCompilation* data, const char16_t* label);
const char16_t* DataCompGetUDFVolumeLabel(CVorxDataCompilation* data);
// The texts of the volume descriptors besides the label, in their order there.
enum class VolumeText : int32_t {
  System = 0,
  VolumeSet,
  Publisher,
  DataPreparer,
  Application,
  CopyrightFile,
  AbstractFile,
  BibliographicFile,
};
// The ISO 9660 texts are 8-bit, in the system's code page; the engine makes them valid.
int32_t DataCompSetISOText(CVorxDataCompilation* data, VolumeText which, const char16_t* text);
const char* DataCompGetISOText(const CVorxDataCompilation* data, VolumeText which);
int32_t DataCompSetJolietText(CVorxDataCompilation* data, VolumeText which, const char16_t* text);
const char16_t* DataCompGetJolietText(const CVorxDataCompilation* data, VolumeText which);
// 0 automatic, 1 manual, 2 DVD-Video.
int32_t DataCompSetUDFMode(CVorxDataCompilation* data, int32_t mode);
int32_t DataCompGetUDFMode(const CVorxDataCompilation* data);
// 0 "1.02", 1 "1.50", 2 "2.00", 3 "2.01", 4 "2.50", 5 "2.60".
int32_t DataCompSetUDFRevision(CVorxDataCompilation* data, int32_t revision);
int32_t DataCompGetUDFRevision(const CVorxDataCompilation* data);
// 0 physical, 1 virtual, 2 sparable.
int32_t DataCompSetUDFPartitionType(CVorxDataCompilation* data, int32_t type);
int32_t DataCompGetUDFPartitionType(CVorxDataCompilation* data);
// 0 Mode 2/XA, else Mode 1.
int32_t DataCompSetDataMode(CVorxDataCompilation* data, int32_t mode);
int32_t DataCompGetDataMode(const CVorxDataCompilation* data);
int32_t DataCompSetISO9660_1999(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetISO9660_1999(const CVorxDataCompilation* data);
// 0 level 1, 1 names of 31 characters; others change nothing.
int32_t DataCompSetISOLevel(CVorxDataCompilation* data, int32_t level);
int32_t DataCompGetISOLevel(const CVorxDataCompilation* data);
// 0 ISO 9660, 1 ASCII, 2 DOS; others change nothing.
int32_t DataCompSetISOCharacterSet(CVorxDataCompilation* data, int32_t set);
int32_t DataCompGetISOCharacterSet(const CVorxDataCompilation* data);
int32_t DataCompHasLongNames(const CVorxDataCompilation* data);
int32_t DataCompSetDeeperThan8(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetDeeperThan8(const CVorxDataCompilation* data);
int32_t DataCompSetMoreThan255(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetMoreThan255(const CVorxDataCompilation* data);
int32_t DataCompSetAddVersionSuffix(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetAddVersionSuffix(const CVorxDataCompilation* data);
int32_t DataCompSetJolietLongNames(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetJolietLongNames(const CVorxDataCompilation* data);
int32_t DataCompSetAllowSemicolon(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetAllowSemicolon(const CVorxDataCompilation* data);

int32_t DataCompSetBootable(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetBootable(const CVorxDataCompilation* data);
// 0 image file, 1 logical drive, 2 FAT generator, 3 FAT shared.
int32_t DataCompSetBootImageInputType(CVorxDataCompilation* data, int32_t type);
int32_t DataCompGetBootImageInputType(const CVorxDataCompilation* data);
int32_t DataCompSetBootImagePath(CVorxDataCompilation* data, const char16_t* path);
const char16_t* DataCompGetBootImagePath(const CVorxDataCompilation* data);
// 0 to 4: none, floppies of 1.20, 1.44 and 2.88 MB, hard disk; others are none.
int32_t DataCompSetEmulationType(CVorxDataCompilation* data, int32_t type);
int32_t DataCompGetEmulationType(const CVorxDataCompilation* data);
int32_t DataCompSetBootMessage(CVorxDataCompilation* data, const char* message);
const char* DataCompGetBootMessage(const CVorxDataCompilation* data);
int32_t DataCompSetUseExpertBootSettings(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetUseExpertBootSettings(const CVorxDataCompilation* data);

int32_t DataCompSetDVDVideoContent(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetDVDVideoContent(const CVorxDataCompilation* data);
int32_t DataCompSetCheckDVDVideo(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetCheckDVDVideo(const CVorxDataCompilation* data);
int32_t DataCompSetForceIncrementalWrite(CVorxDataCompilation* data, int32_t on);
int32_t DataCompSetCacheSmallFiles(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetCacheSmallFiles(const CVorxDataCompilation* data);
int32_t DataCompSetSmallFileLimit(CVorxDataCompilation* data, uint64_t bytes);
uint64_t DataCompGetSmallFileLimit(const CVorxDataCompilation* data);

const char16_t* DataCompGetJolietVolumeLabel(CVorxDataCompilation* data);

// Dates are seconds since 1970 (UTC), which setters take as two 32-bit halves, the low one first.
// A volume date never set reads 0.
enum class VolumeDate : int32_t { Creation = 0, Modification, Effective, Expiration };
int32_t DataCompSetDate(CVorxDataCompilation* data, VolumeDate which, uint32_t low, uint32_t high);
int64_t DataCompGetDate(const CVorxDataCompilation* data, VolumeDate which);
// 0 each file's own time, 1 the time of the burn, 2 the given time; others are 0.
int32_t DataCompSetFileTimeMode(CVorxDataCompilation* data, int32_t mode, uint32_t low,
                                uint32_t high);
int32_t DataCompGetFileTimeMode(const CVorxDataCompilation* data);
int64_t DataCompGetFileTime(const CVorxDataCompilation* data);

// The characters that names may hold: for name kinds 1 and 2 those of the ISO 9660 character set
// in use (null for the multibyte set), for kind 3 those that no name may hold, else null. Valid
// while the library is loaded.
const char16_t* DataCompGetNameCharacters(const CVorxDataCompilation* data, int32_t name_kind);
// The same for the strict ISO 9660 set, whatever a compilation uses.
const char16_t* DataCompGetStrictNameCharacters(int32_t name_kind);
// Those of kinds 1 and 2 alone.
const char16_t* DataCompGetISONameCharacters(const CVorxDataCompilation* data, int32_t name_kind);
// The kind of name that the caller sees and gives; Joliet and UDF share one.
int32_t DataCompSetNameKind(CVorxDataCompilation* data, int32_t name_kind);
int32_t DataCompGetNameKind(const CVorxDataCompilation* data);

// The five values of the caller's about the sessions of the disc, numbered 1 to 5, which the
// compilation keeps; the fourth is 0 to 3, others 0.
int32_t DataCompSetMultisessionParam(CVorxDataCompilation* data, int32_t number, uint32_t value);
uint32_t DataCompGetMultisessionParam(const CVorxDataCompilation* data, int32_t number);
// Continues the disc in the drive, from its track `track` (from 0; -1 the last). The compilation
// must be set to continue. 0 when there is no such disc or it cannot be read; for a handle
// without a drive the last drive error is then that of no drive.
int32_t DataCompImportSession(CVorxDataCompilation* data, void* device, int32_t track);
uint64_t DataCompGetPreviousSessionSize(const CVorxDataCompilation* data);  // bytes

// 0 to 19: the languages of the message file's texts 53 to 72 that a DOS boot floppy is set to;
// others are 3, U.S. English.
int32_t DataCompSetBootLocale(CVorxDataCompilation* data, int32_t locale);
// 3 for a null object.
int32_t DataCompGetBootLocale(const CVorxDataCompilation* data);
int32_t DataCompSetBootStartSector(CVorxDataCompilation* data, uint16_t segment);
uint16_t DataCompGetBootStartSector(const CVorxDataCompilation* data);
int32_t DataCompSetBootSectorCount(CVorxDataCompilation* data, uint16_t count);
uint16_t DataCompGetBootSectorCount(const CVorxDataCompilation* data);
// Whether the path names the DOS boot floppy that the library can set to a language.
int32_t DataCompIsDosBootImagePath(const char16_t* path);

int32_t DataCompCanAppend(const CVorxDataCompilation* data);
int32_t DataCompSetCacheFromNetwork(CVorxDataCompilation* data, int32_t on);
int32_t DataCompGetCacheFromNetwork(const CVorxDataCompilation* data);

// Sizes of the main tree. A file takes whole blocks of 2048 bytes, an empty one a block.
uint64_t DataCompEstimateTotalSize(CVorxDataCompilation* data);  // bytes, structures included
// In blocks, and never below the 300 that the shortest track of a CD has.
uint32_t DataCompEstimateSizeInBlocks(CVorxDataCompilation* data);
uint64_t DataCompEstimateStructureBlocks(CVorxDataCompilation* data);
uint64_t DataCompGetRoundedDataSize(CVorxDataCompilation* data);
uint64_t DataCompGetNewDataSize(CVorxDataCompilation* data);  // rounded, new files only
// Rounded, the files kept from the earlier session only.
uint64_t DataCompGetFixedDataSize(CVorxDataCompilation* data);
uint64_t DataCompCountFiles(CVorxDataCompilation* data);
// Below the root, which does not count.
uint64_t DataCompCountDirectories(CVorxDataCompilation* data);

}  // namespace vorx
