// The robot library's list of robot drivers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "robots/robot_driver.h"

namespace vorx {

class IRoboDriverList {
 public:
  struct Entry {
    std::u16string name;
    int32_t value = 0;
    std::u16string text;
  };

  virtual ~IRoboDriverList() = default;
  virtual int32_t GetCount() = 0;
  virtual std::optional<Entry> GetEntry(int32_t index) = 0;
  // The text that names the driver to people; empty for a driver the list does not hold.
  virtual std::u16string GetDisplayText(const std::u16string& driver_name) = 0;
  // A driver for the recorder that `node` serves, or null.
  virtual std::unique_ptr<CVorxRoboDriver> MakeDriver(const std::u16string& driver_name,
                                                      IRoboCommNode& node,
                                                      const std::u16string& text) = 0;
};

// The list that the settings object offers. No robot library ships with the engine, so there is
// none: no robot driver is ever made, and burns and waits run with the global manager alone.
inline IRoboDriverList* GetRoboDriverList() { return nullptr; }
// How much the robots log, which the robot library would set; 0 without one.
inline int32_t GetRoboLogLevel() { return 0; }

}  // namespace vorx
