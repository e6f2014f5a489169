#include "platform/posix/uevent.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <ranges>

namespace vorx::platform {
namespace {

using namespace std::string_view_literals;

// The kernel sends terminated "KEY=value" texts; udev puts a binary header in front of them.
std::string_view PropertiesOf(std::string_view message) {
  constexpr std::string_view kUdevMark = "libudev\0"sv;
  constexpr size_t kOffsetField = 16;
  uint32_t offset = 0;
  if (!message.starts_with(kUdevMark)) return message;
  if (message.size() < kOffsetField + sizeof offset) return {};
  std::memcpy(&offset, message.data() + kOffsetField, sizeof offset);
  return offset <= message.size() ? message.substr(offset) : std::string_view();
}

std::string_view ValueOf(std::string_view properties, std::string_view key_and_sign) {
  for (const auto piece : std::views::split(properties, '\0')) {
    const std::string_view property(piece.begin(), piece.end());
    if (property.starts_with(key_and_sign)) return property.substr(key_and_sign.size());
  }
  return {};
}

// The kernel says "sr0", udev "/dev/sr0".
std::optional<int> NumberOf(std::string_view device) {
  constexpr std::string_view kFolder = "/dev/";
  constexpr std::string_view kPrefix = "sr";
  if (device.starts_with(kFolder)) device.remove_prefix(kFolder.size());
  if (!device.starts_with(kPrefix)) return std::nullopt;
  int number = 0;
  const char* const end = device.data() + device.size();
  const auto [stop, error] = std::from_chars(device.data() + kPrefix.size(), end, number);
  return error == std::errc() && stop == end && number >= 0 ? std::optional(number) : std::nullopt;
}

}  // namespace

std::optional<DriveUevent> ParseUevent(std::string_view message) {
  using enum DriveUevent::Action;
  const std::string_view properties = PropertiesOf(message);
  const std::optional<int> number = NumberOf(ValueOf(properties, "DEVNAME="));
  if (!number || ValueOf(properties, "SUBSYSTEM=") != "block") return std::nullopt;

  const std::string_view action = ValueOf(properties, "ACTION=");
  if (action == "add") return DriveUevent{Added, *number};
  if (action == "remove") return DriveUevent{Removed, *number};
  if (action == "change" && ValueOf(properties, "DISK_MEDIA_CHANGE=") == "1") {
    return DriveUevent{MediumChanged, *number};
  }
  return std::nullopt;
}

}  // namespace vorx::platform
