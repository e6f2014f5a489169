// A data compilation as an application or a module sees it through the content interfaces.
#pragma once

#include <memory>
#include <string>

#include "compilation/content/content_volume.h"
#include "compilation/content/directory_container.h"
#include "compilation/items/iso_item_owner.h"
#include "vorx/file_system_content.h"
#include "vorx/helpers.h"

namespace vorx {

// Shows the volume names and the first tree. It must not be used after the compilation is gone.
// Without one it is empty and ignores changes.
class CCompilationContentConverter
    : public VorxImplements<FileSystemContent::IFileSystemDescContainer> {
 public:
  CCompilationContentConverter();
  ~CCompilationContentConverter() override;

  // For an object that is both an IsoItemOwner and a ContentVolume.
  template <typename Compilation>
  void AttachCompilation(Compilation& compilation) {
    Attach(compilation, compilation);
  }

  void* GetInterface(const char* name) override;
  const char16_t* GetVolumeName() override;
  FileSystemContent::IDirectory* GetRootDirectory() override { return root_.AsDirectory(); }
  void SetVolumeName(const char16_t* name) override;
  FileSystemContent::IDirectoryContainer* GetRootContainer() override { return &root_; }
  void Release() override { delete this; }

 private:
  class VolumeView;

  void Attach(IsoItemOwner& items, ContentVolume& volume);

  const std::unique_ptr<VolumeView> volume_;
  CCompilationDirectoryContainer root_;
};

template <typename Compilation>
VorxPtr<CCompilationContentConverter> CreateCompilationContentConverter(Compilation& compilation) {
  auto converter = MakeVorxPtr<CCompilationContentConverter>();
  converter->AttachCompilation(compilation);
  return converter;
}

}  // namespace vorx
