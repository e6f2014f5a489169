#include "compilation/content/content_converter.h"

#include "compilation/content/interface_name.h"
#include "compilation/items/iso_items_tree.h"
#include "core/export_guard.h"
#include "platform/code_page.h"
#include "support/text/text.h"

namespace vorx {

// Both views of the volume. Each text that it answers lasts until that name changes.
class CCompilationContentConverter::VolumeView final
    : public FileSystemContent::IFileSystemDescContainerVolume,
      public FileSystemContent::IFileSystemDescContainerUDFRev {
 public:
  void Attach(ContentVolume& volume) { volume_ = &volume; }
  void* Destroy(uint32_t) override { return nullptr; }

  void SetIsoVolumeName(const char* name) override {
    Use([&] { volume_->SetIsoVolumeName(AnsiPtrToWString(name)); });
  }
  void SetJolietVolumeName(const char16_t* name) override {
    Use([&] { volume_->SetJolietVolumeName(TextOrEmpty(name)); });
  }
  void SetUDFVolumeName(const char16_t* name) override {
    Use([&] { volume_->SetUDFVolumeName(TextOrEmpty(name)); });
  }
  void SetAllNames(const char16_t* name) {
    Use([&] { volume_->SetIsoVolumeName(TextOrEmpty(name)); });
    SetJolietVolumeName(name);
    SetUDFVolumeName(name);
  }
  void SetUDFRevision(int32_t revision) override {
    Use([&] { volume_->SetInterfaceUDFRevision(revision); });
  }

  const char16_t* GetWideIsoVolumeName() {
    Use([&] { Update(wide_iso_name_, volume_->GetIsoVolumeName()); });
    return wide_iso_name_.c_str();
  }
  const char* GetIsoVolumeName() override {
    Use([&] { Update(iso_name_, ConvertToNarrow(volume_->GetIsoVolumeName())); });
    return iso_name_.c_str();
  }
  const char16_t* GetJolietVolumeName() override {
    Use([&] { Update(joliet_name_, volume_->GetJolietVolumeName()); });
    return joliet_name_.c_str();
  }
  const char16_t* GetUDFVolumeName() override {
    Use([&] { Update(udf_name_, volume_->GetUDFVolumeName()); });
    return udf_name_.c_str();
  }

 private:
  template <typename Text>
  static void Update(Text& held, Text current) {
    if (held != current) held = std::move(current);
  }

  template <typename Action>
  void Use(Action action) {
    if (volume_) GuardExport(action);
  }

  ContentVolume* volume_ = nullptr;
  std::string iso_name_;
  std::u16string wide_iso_name_;
  std::u16string joliet_name_;
  std::u16string udf_name_;
};

CCompilationContentConverter::CCompilationContentConverter()
    : volume_(std::make_unique<VolumeView>()) {}

CCompilationContentConverter::~CCompilationContentConverter() = default;

void CCompilationContentConverter::Attach(IsoItemOwner& items, ContentVolume& volume) {
  volume_->Attach(volume);
  root_.SetFolder(items.GetFirstTree() ? items.GetFirstTree()->GetRoot() : nullptr);
}

void* CCompilationContentConverter::GetInterface(const char* name) {
  using namespace FileSystemContent;
  if (IsInterface(name, "IFileSystemDescContainer")) {
    return static_cast<IFileSystemDescContainer*>(this);
  }
  if (IsInterface(name, "IFileSystemDescContainerVolume")) {
    return static_cast<IFileSystemDescContainerVolume*>(volume_.get());
  }
  if (IsInterface(name, "IFileSystemDescContainerUDFRev")) {
    return static_cast<IFileSystemDescContainerUDFRev*>(volume_.get());
  }
  return nullptr;
}

const char16_t* CCompilationContentConverter::GetVolumeName() {
  return volume_->GetWideIsoVolumeName();
}

void CCompilationContentConverter::SetVolumeName(const char16_t* name) {
  volume_->SetAllNames(name);
}

}  // namespace vorx
