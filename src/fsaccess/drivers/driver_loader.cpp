/*
 * Turns a block access and a track index into a driver by trying modules from a fixed list. One
 * path stops at the first module that yields a driver, the other gathers the drivers of every
 * module; both put the result into a CVolumeCollector, which also takes over the access. The
 * functions for paths and drives only create the access and pass it on.
 */
#include "fsaccess/drivers/driver_loader.h"

#include <initializer_list>

#include "contracts/module_names.h"
#include "fsaccess/drivers/volume_collector.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

VorxPtr<IVorxMediumDriver> OpenWithFirstOf(HeldAccess access, int32_t track,
                                           std::initializer_list<std::u16string_view> modules) {
  // Also covers a null access, which makes the dereference below valid.
  if (!access.HasTrack(track)) return nullptr;
  for (const std::u16string_view module : modules) {
    if (auto record = LoadDriverModule(*access.get(), track, module)) {
      // Moving the access changes its holder but not the address of the block access, so the
      // pointer that the driver received stays good. Until a module succeeds the access stays here
      // for the next one.
      auto collector = MakeVorxPtr<CVolumeCollector>(std::move(access));
      collector->AddDriver(std::move(*record));
      return collector;
    }
  }
  return nullptr;
}

// Drives are always opened for reading only; just OpenFileSystemFromPath() lets the caller choose
// the mode.
HeldAccess ReadAccessTo(CDRDriver* drive) {
  return CreateDriveBlockAccess(drive, BlockAccessMode::ReadOnly);
}

}  // namespace

VorxPtr<IVorxMediumDriver> CreateDriverWrapFromDll(HeldAccess access, int32_t track,
                                                   std::u16string_view module) {
  return OpenWithFirstOf(std::move(access), track, {module});
}

VorxPtr<IVorxMediumDriver> LoadDriversFromFolder(HeldAccess access, int32_t track) {
  if (!access.HasTrack(track)) return nullptr;
  // Taken before the access moves into the collector, since the modules still need it in the loop.
  IVorxFileSystemBlockAccess& blocks = *access.get();
  auto collector = MakeVorxPtr<CVolumeCollector>(std::move(access));
  for (const std::u16string_view module : kDriverModules) {
    if (auto record = LoadDriverModule(blocks, track, module))
      collector->AddDriver(std::move(*record));
  }
  // Drivers without any volume do not count here: the collector then ends, and its drivers,
  // modules and access with it. OpenWithFirstOf() does not ask for the number of volumes.
  return collector->GetVolumeCount() > 0 ? std::move(collector) : nullptr;
}

VorxPtr<IVorxMediumDriver> OpenFileSystemByKind(HeldAccess access, int32_t track, DriverKind kind) {
  if (kind == DriverKind::Iso9660)
    return OpenWithFirstOf(std::move(access), track, {kIsoDriverModule});
  // Every kind other than Iso9660 lands here. The import module is tried only when the first one
  // gives no driver.
  return OpenWithFirstOf(std::move(access), track, {kUdfDriverModule, kUdfImportModule});
}

// A track that a UDF module can read never reaches the ISO module, even if it holds both file
// systems.
VorxPtr<IVorxMediumDriver> OpenFileSystemPreferUdf(HeldAccess access, int32_t track) {
  return OpenWithFirstOf(std::move(access), track,
                         {kUdfDriverModule, kUdfImportModule, kIsoDriverModule});
}

VorxPtr<IVorxMediumDriver> OpenFileSystemFromPath(std::u16string_view path, int32_t track,
                                                  std::u16string_view module,
                                                  BlockAccessMode mode) {
  return CreateDriverWrapFromDll(CreateBlockAccessFromPath(path, mode), track, module);
}

VorxPtr<IVorxMediumDriver> OpenDriveFileSystem(CDRDriver* drive, int32_t track,
                                               std::u16string_view module) {
  return CreateDriverWrapFromDll(ReadAccessTo(drive), track, module);
}

VorxPtr<IVorxMediumDriver> CollectDriveVolumes(CDRDriver* drive, int32_t track) {
  return LoadDriversFromFolder(ReadAccessTo(drive), track);
}

VorxPtr<IVorxMediumDriver> OpenDriveFileSystemByKind(CDRDriver* drive, int32_t track,
                                                     DriverKind kind) {
  return OpenFileSystemByKind(ReadAccessTo(drive), track, kind);
}

VorxPtr<IVorxMediumDriver> OpenDriveFileSystemPreferUdf(CDRDriver* drive, int32_t track) {
  return OpenFileSystemPreferUdf(ReadAccessTo(drive), track);
}

}  // namespace vorx
