// Talking to other makers' kernel drivers by their Windows device names. Linux has none of them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vorx::platform {

class SystemDriver {
 public:
  virtual ~SystemDriver() = default;

  // Sends a control code and waits for the answer. False when the driver refuses.
  virtual bool Control(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) = 0;
};

enum class DriverKind {
  Installed,
  // Windows 9x loads it from its folder of storage drivers, which for that moment becomes the
  // current one, and unloads it when it is closed.
  Dynamic,
};

// Null when there is no such driver.
std::unique_ptr<SystemDriver> OpenSystemDriver(const std::u16string& device_name, DriverKind kind);

}  // namespace vorx::platform
