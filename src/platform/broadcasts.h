// What the system tells programs about devices and power. The terms are those of Windows; the Linux
// back end and the simulated drives speak in them too.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/simulated_drives.h"

namespace vorx::platform {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};

  bool operator==(const Guid&) const = default;
};

inline constexpr Guid kCdRomInterfaceClass = {
    0x53F56308, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

// The DBT_ events.
enum class DeviceEvent : uint32_t {
  Arrival = 0x8000,
  QueryRemove = 0x8001,
  QueryRemoveFailed = 0x8002,
  RemovePending = 0x8003,
  RemoveComplete = 0x8004,
};

// The DBT_DEVTYP_ values.
enum class DeviceType : uint32_t { Node = 1, Volume = 2, Interface = 5, Handle = 6 };

namespace volume_flag {
inline constexpr uint16_t kMedium = 0x1;  // about the medium, not the drive
inline constexpr uint16_t kNetwork = 0x2;
}  // namespace volume_flag

// Only the fields of its type are set.
struct DeviceBroadcast {
  DeviceEvent event;
  DeviceType type;
  uint32_t node = 0;
  uint32_t unit_mask = 0;  // of a volume: bit 0 is drive A
  uint16_t volume_flags = 0;
  Guid interface_class;
  uintptr_t handle = 0;
};

// The PBT_APM events.
enum class PowerEvent : uint32_t {
  QuerySuspend = 0,
  QuerySuspendFailed = 2,
  Suspend = 4,
  ResumeCritical = 6,
  ResumeSuspend = 7,
  BatteryLow = 9,
  PowerStatusChange = 10,
  OemEvent = 11,
  ResumeAutomatic = 18,
};

// Whether the number is one of those.
bool IsKnown(PowerEvent event);

// What Windows broadcasts when that happens, in its order.
std::vector<DeviceBroadcast> BroadcastsOf(const DriveEvent& event);

}  // namespace vorx::platform
