// The messages in which the kernel, and udev after it, announce changes of devices.
#pragma once

#include <optional>
#include <string_view>

namespace vorx::platform {

struct DriveUevent {
  enum class Action { Added, Removed, MediumChanged };

  Action action;
  int number;  // N of /dev/srN

  bool operator==(const DriveUevent&) const = default;
};

// None for a message about anything else, and for a malformed one.
std::optional<DriveUevent> ParseUevent(std::string_view message);

}  // namespace vorx::platform
