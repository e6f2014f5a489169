/*
 * Joins several drivers into one by laying their index ranges end to end in list order. Total()
 * adds up a count over all drivers, and Locate() turns a joint index into a driver and its own
 * index; volumes and extensions share both by passing the counting method.
 */
#include "fsaccess/drivers/volume_collector.h"

#include <algorithm>

namespace vorx {

void CVolumeCollector::AddDriver(DriverModuleRecord record) {
  const auto known =
      std::ranges::find(records_, record.plugin_name, &DriverModuleRecord::plugin_name);
  if (known != records_.end()) {
    // Version 2 after 3 is dropped; a second 3 replaces the first and moves to the end of the
    // list, which shifts the joint indexes.
    if (record.version < known->version) return;
    records_.erase(known);
  }
  records_.push_back(std::move(record));
}

IVorxFileSystemVolume* CVolumeCollector::GetVolume(int32_t index) {
  IVorxMediumDriver* const driver = Locate(&IVorxMediumDriver::GetVolumeCount, index);
  return driver ? driver->GetVolume(index) : nullptr;
}

IVorxFileSystemMediumExtension* CVolumeCollector::GetExtension(int32_t index) {
  IVorxMediumDriver* const driver = Locate(&IVorxMediumDriver::GetExtensionCount, index);
  return driver ? driver->GetExtension(index) : nullptr;
}

IVorxFileSystemMediumExtension* CVolumeCollector::FindExtension(VorxFSExtensionsType type) {
  for (const DriverModuleRecord& record : records_) {
    if (auto* extension = record.driver->FindExtension(type)) return extension;
  }
  return nullptr;
}

int32_t CVolumeCollector::Total(Count count) const {
  int32_t total = 0;
  for (const DriverModuleRecord& record : records_) total += (*record.driver.*count)();
  return total;
}

IVorxMediumDriver* CVolumeCollector::Locate(Count count, int32_t& index) const {
  if (index < 0) return nullptr;
  for (const DriverModuleRecord& record : records_) {
    const int32_t own = (*record.driver.*count)();
    if (index < own) return record.driver.get();
    // With counts 2, 0 and 3, index 4 becomes 2, stays 2 at the empty driver and selects the third
    // driver with its index 2.
    index -= own;
  }
  return nullptr;
}

}  // namespace vorx
