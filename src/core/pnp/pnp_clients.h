// Those whom the notification receiver calls. It does so on its own thread and under its lock; a
// client may add and remove notifiers meanwhile, its own too. A query answers false to refuse.
#pragma once

#include <cstdint>

#include "platform/broadcasts.h"

namespace vorx {

// Watches one open device.
class IPnPDeviceHandle {
 public:
  virtual ~IPnPDeviceHandle() = default;

  virtual uintptr_t GetHandle() const = 0;
  // This ends the watch: one of the next two follows, and nothing after it.
  virtual bool OnQueryRemove() = 0;
  virtual void OnRemovePending() = 0;
  virtual void OnQueryRemoveFailed() = 0;
};

// Watches the devices of one class come and go.
class IPnPDeviceInterface {
 public:
  virtual ~IPnPDeviceInterface() = default;

  virtual platform::Guid GetInterfaceClass() const = 0;
  virtual void OnInterfaceArrival() = 0;
  virtual void OnInterfaceRemoval() = 0;
};

// Bit 0 of the mask is drive A; the flags are platform::volume_flag bits.
class IPnPVolumeChanged {
 public:
  virtual ~IPnPVolumeChanged() = default;

  virtual void OnVolumeArrival(uint32_t unit_mask, uint16_t flags) = 0;
  virtual void OnVolumeRemoval(uint32_t unit_mask, uint16_t flags) = 0;
};

// How Windows 98 reports devices. Only QueryRemove can be refused.
class IPnPDevNodeChanged {
 public:
  virtual ~IPnPDevNodeChanged() = default;

  virtual bool OnDeviceNode(platform::DeviceEvent event, uint32_t node) = 0;
};

// Only QuerySuspend can be refused.
class IPnPPowerChanged {
 public:
  virtual ~IPnPPowerChanged() = default;

  virtual bool OnPower(platform::PowerEvent event, intptr_t data) = 0;
};

}  // namespace vorx
