#include "compilation/boot/boot_image.h"

#include "compilation/boot/dos_boot_image.h"
#include "compilation/boot/dos_languages.h"
#include "compilation/boot/isolinux_boot_image.h"
#include "compilation/data/generator_pfile.h"
#include "foundation/files/portable_file.h"
#include "foundation/paths/path_syntax.h"
#include "foundation/paths/volumes.h"
#include "fsaccess/files/partition_read_file.h"
#include "platform/text_case.h"
#include "support/errors/text_error.h"
#include "support/text/messages.h"

namespace vorx {
namespace {

void ReportUnreadable(const std::u16string& path) {
  AddVisibleError(u"The boot image cannot be read: " + path);
}

std::unique_ptr<PFile> OpenImageFile(const std::u16string& path) {
  auto file = std::make_unique<CPortableFile>(path, OpenMode::Read);
  if (file->GetError() == kFileOk) return file;
  ReportUnreadable(path);
  return nullptr;
}

std::unique_ptr<PFile> OpenBootImage(CUDFCompilationImpl& compilation, CProgress* progress) {
  const BootSettings& boot = compilation.settings().boot;
  switch (boot.image_kind) {
    case BootImageKind::File: return OpenImageFile(boot.image_path);
    case BootImageKind::LogicalDrive:
      if (!boot.drive_index) return nullptr;
      return CreatePartitionReadFile(*boot.drive_index, VolumeLock::WhileOpen);
    case BootImageKind::GeneratedFat:
    case BootImageKind::SharedFat:
      return std::make_unique<CGeneratorPFile>(progress, kFatGeneratorModule, 0, compilation);
  }
  return nullptr;
}

// The first of the places where ISOLINUX looks must hold a file that it can see.
bool HasIsolinuxConfiguration(CUDFCompilationImpl& compilation) {
  const NameKind kind = compilation.settings().name_mode == NameKind::Long
                            ? NameKind::Long
                            : compilation.GetIsoSettings().level;
  const auto child = [&](const CBaseIsoItemInfo* folder, std::u16string_view name) {
    return CIsoItemsTree::FindChild(name, kind, folder);
  };
  CBaseIsoItemInfo* const root = compilation.GetRootItem();
  for (const CBaseIsoItemInfo* folder :
       {child(child(root, u"boot"), u"isolinux"), child(root, u"isolinux"), root}) {
    if (const CBaseIsoItemInfo* file = child(folder, u"isolinux.cfg")) {
      return !file->IsDirectory() && !file->IsHidden();
    }
  }
  return false;
}

bool AdoptIsolinux(CUDFCompilationImpl& compilation) {
  auto loader = std::make_unique<CIsolinuxBootImagePFile>(compilation.GetBootImageFile());
  compilation.SetBootImageFile(nullptr);
  if (loader->GetError() != kFileOk) {
    ReportUnreadable(compilation.settings().boot.image_path);
    return false;
  }
  if (!HasIsolinuxConfiguration(compilation)) {
    ERRAdd(CIsolinuxError(u"APIIsoCompilation", 1168, CIsolinuxError::kNoConfigurationFile));
    return false;
  }
  compilation.SetIsolinuxBootFile(std::move(loader));
  return true;
}

void AdoptDosFloppy(CUDFCompilationImpl& compilation) {
  const BootSettings& boot = compilation.settings().boot;
  compilation.SetBootImageFile(nullptr);
  auto floppy = std::make_unique<CDOSBootimagePFile>(boot.image_path);
  floppy->PatchConfigSysLanguage(
      LoadApiString(boot.dos_language.value_or(GetDefaultDosLanguage().text_number)),
      /*from_locale=*/false);
  floppy->ApplyEmulation(boot.emulation);
  compilation.SetBootImageFile(std::move(floppy));
}

}  // namespace

std::optional<int> ParseWholeDrive(std::u16string_view path) {
  if (!HasDrivePrefix(path)) return std::nullopt;
  const std::u16string_view rest = path.substr(2);
  const bool is_whole = rest.empty() || (rest.size() == 1 && IsPathSeparator(rest[0]));
  if (!is_whole) return std::nullopt;
  return ToUpper(path[0]) - u'A';
}

std::optional<int> FindBootDrive(std::u16string_view path) {
  if (!platform::kHasDriveLetters) return std::nullopt;
  const std::optional<int> drive = ParseWholeDrive(path);
  if (!drive || GetPathDriveType(CompleteDriveRoot(path)) != platform::DriveType::Removable) {
    return std::nullopt;
  }
  return drive;
}

bool LoadBootImage(CUDFCompilationImpl& compilation, CProgress* progress) {
  // The old image goes first, since it may hold a drive locked.
  compilation.SetBootImageFile(nullptr);
  std::unique_ptr<PFile> image = OpenBootImage(compilation, progress);
  if (!image || image->GetError() != kFileOk) {
    AddTextError(u"Could not get boot image file", u"VorxAPIBurnFS", 110);
    return false;
  }
  compilation.SetBootImageFile(std::move(image));
  return true;
}

bool PrepareBootImage(CUDFCompilationImpl& compilation, CProgress* progress) {
  if (!LoadBootImage(compilation, progress)) return false;
  const BootSettings& boot = compilation.settings().boot;
  if (boot.image_kind != BootImageKind::File) return true;
  if (IsIsolinuxImage(compilation.GetBootImageFile())) return AdoptIsolinux(compilation);
  if (IsDosBootImagePath(boot.image_path)) AdoptDosFloppy(compilation);
  return true;
}

}  // namespace vorx
