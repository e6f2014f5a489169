#include "compilation/tracks/import_info.h"

#include <algorithm>

#include "contracts/file_system/entry_snapshots.h"
#include "vorx/helpers.h"

namespace vorx {

void ImportInfo::AddExtension(VorxPtr<IVorxFileSystemExtension> extension) {
  if (extension) extensions_.push_back(std::move(extension));
}

void ImportInfo::AddCopyOf(IVorxFileSystemExtension* extension) {
  AddExtension(CloneFileSystemExtension(extension));
}

void ImportInfo::RemoveExtension(IVorxFileSystemExtension* extension) {
  const auto found =
      std::ranges::find(extensions_, extension, &VorxPtr<IVorxFileSystemExtension>::get);
  if (found == extensions_.end()) return;
  found->release();
  extensions_.erase(found);
}

IVorxFileSystemExtension* ImportInfo::GetExtension(int32_t index) {
  return static_cast<size_t>(index) < extensions_.size() ? extensions_[index].get() : nullptr;
}

IVorxFileSystemExtension* ImportInfo::FindExtension(VorxFSExtensionsType type) {
  for (const auto& extension : extensions_) {
    if (extension->GetType() == type) return extension.get();
  }
  return nullptr;
}

}  // namespace vorx
