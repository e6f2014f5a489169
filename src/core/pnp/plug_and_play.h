#pragma once

#include <memory>

#include "core/notifications/device_change_manager.h"
#include "core/pnp/cd_rom_manager.h"
#include "platform/system_info.h"

namespace vorx {

class CVorxGlobal;

// For as long as it lives, the system's device events reach the drive list, the drive locker and
// the device-change manager. What the system cannot give is done without, and is no error.
class CVorxPnP {
 public:
  explicit CVorxPnP(CVorxGlobal& global, const WindowsVersion& system = GetWindowsVersion());
  ~CVorxPnP();

  // Either may be null.
  PnPNotificationReceiver* GetReceiver() const { return receiver_.get(); }
  CDeviceChangeManager* GetDeviceChangeManager() const { return change_manager_.get(); }

 private:
  class CPnPHandling;

  // Each uses those before it.
  std::unique_ptr<CDeviceChangeManager> change_manager_;
  std::unique_ptr<PnPNotificationReceiver> receiver_;
  std::unique_ptr<PnPCdRomManager2k> cd_rom_manager_;
  std::unique_ptr<CPnPHandling> handling_;
};

}  // namespace vorx
