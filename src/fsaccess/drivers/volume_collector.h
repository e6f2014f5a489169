#pragma once

#include <list>

#include "fsaccess/drivers/driver_module.h"
#include "fsaccess/drivers/held_access.h"

namespace vorx {

// Presents the volumes and extensions of any number of drivers, one driver after the other, and
// keeps their modules and their access for as long as they live.
class CVolumeCollector final : public VorxImplements<IVorxMediumDriver> {
 public:
  explicit CVolumeCollector(HeldAccess access) : access_(std::move(access)) {}

  // Of two drivers with one plug-in name the higher version stays, or else the later one.
  void AddDriver(DriverModuleRecord record);

  int32_t GetVolumeCount() override { return Total(&IVorxMediumDriver::GetVolumeCount); }
  IVorxFileSystemVolume* GetVolume(int32_t index) override;
  int32_t GetExtensionCount() override { return Total(&IVorxMediumDriver::GetExtensionCount); }
  IVorxFileSystemMediumExtension* GetExtension(int32_t index) override;
  IVorxFileSystemMediumExtension* FindExtension(VorxFSExtensionsType type) override;

 private:
  using Count = int32_t (IVorxMediumDriver::*)();

  int32_t Total(Count count) const;
  // The driver whose range holds `index`, which becomes that driver's own; null when none does.
  IVorxMediumDriver* Locate(Count count, int32_t& index) const;

  HeldAccess access_;
  // Not a vector: assigning to a record would unload its module before its driver is destroyed.
  std::list<DriverModuleRecord> records_;
};

}  // namespace vorx
