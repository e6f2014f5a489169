// The engine's side of the protocol in contracts/file_system/driver_plugin.h.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "contracts/module_names.h"
#include "platform/module.h"
#include "vorx/file_system.h"
#include "vorx/helpers.h"

namespace vorx {

// No other module is ever loaded as a driver. Not all of them need be installed.
inline constexpr std::array<std::u16string_view, 8> kDriverModules = {
    kBdDriverModule,  kFatImportModule,  kHddImportModule, kHfsImportModule,
    kIsoDriverModule, kTmpvImportModule, kUdfDriverModule, kUdfImportModule};

// A driver, and the module that holds its code.
struct DriverModuleRecord {
  platform::Module module;
  VorxPtr<IVorxMediumDriver> driver;  // after the module, so that it goes first
  std::u16string plugin_name;
  uint32_t version = 0;
};

// Nothing when the module is not one of kDriverModules (in any letter case), is missing, speaks
// another protocol or does not read the track. The access must outlive the record.
std::optional<DriverModuleRecord> LoadDriverModule(IVorxFileSystemBlockAccess& access,
                                                   int32_t track, std::u16string_view module_name);

}  // namespace vorx
