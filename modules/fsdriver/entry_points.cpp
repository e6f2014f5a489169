// What every file-system driver module exports. The optional VORX_PLUGIN_SetInterfaceVersion is
// left out: the drivers speak one version only.
#include "contracts/file_system/driver_plugin.h"
#include "modules/fsdriver/driver.h"

namespace {

constexpr uint32_t kModuleVersion = 1;

}  // namespace

extern "C" {

uint32_t VORX_PLUGIN_GetVersion() { return kModuleVersion; }
uint32_t VORX_PLUGIN_GetInterfaceVersion() { return vorx::driver_plugin::kInterfaceVersion; }
const char16_t* VORX_PLUGIN_GetPluginType() { return vorx::driver_plugin::kType.data(); }
const char16_t* VORX_PLUGIN_GetPluginName() { return vorx::fsdriver::kPlugin.name; }

vorx::IVorxMediumDriver* VorxFileSystemDriver_Create(vorx::IVorxFileSystemBlockAccess* access,
                                                     int32_t track_index) {
  using namespace vorx::fsdriver;
  return access ? CreateDriver(*access, track_index, kPlugin.find_volumes).release() : nullptr;
}

}  // extern "C"
