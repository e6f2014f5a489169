// What an import keeps of an earlier session, for as long as the caller holds it.
#pragma once

#include <cstdint>
#include <vector>

#include "contracts/drive/disc_stamp.h"
#include "vorx/file_system.h"
#include "vorx/helpers.h"
#include "vorx/iso_track.h"

namespace vorx {

// The library's own CImportInfo.
class ImportInfo : public VorxImplements<CImportInfo> {
 public:
  // A copy of every extension of `source` that can be copied. `source` has GetExtensionCount() and
  // GetExtension(): it is another CImportInfo, or an entry of a file system.
  template <typename Source>
  static VorxPtr<CImportInfo> CopyOf(Source& source) {
    auto info = MakeVorxPtr<ImportInfo>();
    const int32_t count = source.GetExtensionCount();
    for (int32_t i = 0; i < count; ++i) info->AddCopyOf(source.GetExtension(i));
    return info;
  }

  void AddExtension(VorxPtr<IVorxFileSystemExtension> extension);

  void RemoveExtension(IVorxFileSystemExtension* extension) override;
  int32_t GetExtensionCount() override { return static_cast<int32_t>(extensions_.size()); }
  IVorxFileSystemExtension* GetExtension(int32_t index) override;
  IVorxFileSystemExtension* FindExtension(VorxFSExtensionsType type) override;

 private:
  void AddCopyOf(IVorxFileSystemExtension* extension);

  std::vector<VorxPtr<IVorxFileSystemExtension>> extensions_;
};

}  // namespace vorx

// The volume that a new session continues. Opaque to callers, who free it with VorxFreeCDStamp.
struct CAPISessionVolumeInfo {
  std::unique_ptr<vorx::IDiscStamp> stamp;
  std::vector<VorxPtr<vorx::IVorxFileSystemVolumeExtension>> extensions;
  // Only of a disc with virtual sessions: their record, and the block where the next one begins.
  std::vector<uint8_t> patch_data;
  uint64_t patch_value = 0;
};
