/*
 * Loads one driver module and lets it create a driver for a track. The name must be on the list,
 * the needed functions must be present and the protocol must match before the driver is created; a
 * failure at any step drops the record, and the module with it.
 */
#include "fsaccess/drivers/driver_module.h"

#include <algorithm>

#include "contracts/file_system/driver_plugin.h"
#include "platform/text_case.h"

namespace vorx {
namespace {

using namespace driver_plugin;

bool IsDriverModule(std::u16string_view name) {
  return std::ranges::any_of(kDriverModules, [&](auto known) { return EqualsNoCase(name, known); });
}

bool SpeaksOurProtocol(const platform::Module& module) {
  const auto get_interface_version = module.Find<GetNumberFunction>(kGetInterfaceVersionName);
  const auto get_type = module.Find<GetTextFunction>(kGetPluginTypeName);
  if (!get_interface_version || !get_type) return false;
  const uint32_t version = get_interface_version();
  const char16_t* const type = get_type();
  // Both ends count: a module older than the oldest supported version is refused, and so is one
  // newer than ours.
  return version >= kOldestInterfaceVersion && version <= kInterfaceVersion && type != nullptr &&
         type == kType;
}

}  // namespace

std::optional<DriverModuleRecord> LoadDriverModule(IVorxFileSystemBlockAccess& access,
                                                   int32_t track, std::u16string_view module_name) {
  if (!IsDriverModule(module_name)) return std::nullopt;
  // Load() is not checked here; a missing module shows itself by the functions that are not found
  // below.
  DriverModuleRecord record{.module = platform::Module::Load(module_name)};
  const platform::Module& module = record.module;
  // Optional, so a module without this function is not refused. It is called before the module is
  // asked for anything else.
  if (const auto announce = module.Find<SetInterfaceVersionFunction>(kSetInterfaceVersionName)) {
    announce(kInterfaceVersion);
  }

  const auto get_version = module.Find<GetNumberFunction>(kGetVersionName);
  const auto get_name = module.Find<GetTextFunction>(kGetPluginNameName);
  const auto create = module.Find<CreateFunction>(kCreateName);
  if (!get_version || !get_name || !create || !SpeaksOurProtocol(module)) return std::nullopt;
  const char16_t* const name = get_name();
  if (name == nullptr) return std::nullopt;

  record.plugin_name = name;
  record.version = get_version();
  // Created last, so that no driver exists for a module that fails a check. The driver keeps to
  // the access it is given here, which is why the access must outlive it.
  record.driver.reset(create(&access, track));
  if (!record.driver) return std::nullopt;
  return record;
}

}  // namespace vorx
