#include "platform/system_drivers.h"

namespace vorx::platform {

std::unique_ptr<SystemDriver> OpenSystemDriver(const std::u16string&, DriverKind) {
  return nullptr;
}

}  // namespace vorx::platform
