// The data compilation of the extended interface: a data disc that a caller fills item by item
// through the flat functions below and burns as a VORX_WRITE_EXTENDED record of kind 0. Made by
// DataCompCreate and freed by DataCompFree; the burn does not delete it. Used on one thread.
//
// The flat functions do nothing and answer 0 or null for a null object. Name kinds are 0 the
// caller's own name, 1 ISO 9660, 2 Joliet and 3 UDF.
#pragma once

#include <cstdint>
#include <string>

#include "ExtendedInterfaces/extended_progress.h"
#include "compilation/data/api_iso_compilation.h"

namespace vorx {

class CVorxDataCompilation final : public CAPIIsoCompilation {
 public:
  CVorxDataCompilation();

  // Logs the settings, then names the items and answers the generator as the base does.
  std::u16string GetGeneratorLibraryName(const CTransferSettings* settings,
                                         CProgress* progress) override;

  // The caller's, used when the burn has no progress record of its own.
  void SetExtendedProgress(CVorxExtendedProgress* progress) { extended_progress_ = progress; }
  CVorxExtendedProgress* GetExtendedProgress() const { return extended_progress_; }

 private:
  std::u16string SettingsReport();

  CVorxExtendedProgress* extended_progress_ = nullptr;
};

CVorxDataCompilation* DataCompCreate();
void DataCompFree(CVorxDataCompilation* data);

// Items of the main tree. A parent of null is the root.
// A file, which is opened for reading only. Null when it cannot be added.
CBaseIsoItemInfo* DataCompAddFile(CVorxDataCompilation* data, CBaseIsoItemInfo* parent,
                                  const char16_t* source_path);
// An empty directory. Unless `allow_duplicate`, null when the parent has a child of that name.
CBaseIsoItemInfo* DataCompAddDirectory(CVorxDataCompilation* data, CBaseIsoItemInfo* parent,
                                       const char16_t* name, int32_t allow_duplicate);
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

}  // namespace vorx
