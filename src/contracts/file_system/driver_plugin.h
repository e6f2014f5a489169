// The entry points of a file-system driver module.
#pragma once

#include <cstdint>
#include <string_view>

#include "vorx/file_system.h"

namespace vorx::driver_plugin {

inline constexpr std::u16string_view kType = u"VorxFSDriver";
inline constexpr uint32_t kOldestInterfaceVersion = 2;
inline constexpr uint32_t kInterfaceVersion = 3;

using GetNumberFunction = uint32_t();
inline constexpr char kGetVersionName[] = "VORX_PLUGIN_GetVersion";
inline constexpr char kGetInterfaceVersionName[] = "VORX_PLUGIN_GetInterfaceVersion";

using GetTextFunction = const char16_t*();
inline constexpr char kGetPluginTypeName[] = "VORX_PLUGIN_GetPluginType";
inline constexpr char kGetPluginNameName[] = "VORX_PLUGIN_GetPluginName";

// Optional.
using SetInterfaceVersionFunction = void(uint32_t engine_version);
inline constexpr char kSetInterfaceVersionName[] = "VORX_PLUGIN_SetInterfaceVersion";

// Null when the track does not hold the module's file system. The access outlives the driver.
using CreateFunction = IVorxMediumDriver*(IVorxFileSystemBlockAccess* access, int32_t track_index);
inline constexpr char kCreateName[] = "VorxFileSystemDriver_Create";

}  // namespace vorx::driver_plugin
