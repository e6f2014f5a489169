/*
 * Translates what happened to a drive into the broadcasts that Windows programs would receive, and
 * tells which numbers are power events.
 */
#include "platform/broadcasts.h"

#include <algorithm>

namespace vorx::platform {

bool IsKnown(PowerEvent event) {
  using enum PowerEvent;
  // The events' numbers have gaps, so a range test would not do: 3 lies between two of them and is
  // none. A new enumerator must be listed here too.
  constexpr PowerEvent kKnown[] = {QuerySuspend,      QuerySuspendFailed, Suspend,
                                   ResumeCritical,    ResumeSuspend,      BatteryLow,
                                   PowerStatusChange, OemEvent,           ResumeAutomatic};
  return std::ranges::count(kKnown, event) > 0;
}

std::vector<DeviceBroadcast> BroadcastsOf(const DriveEvent& event) {
  using enum DeviceEvent;
  const auto of_volume = [&](DeviceEvent what, uint16_t flags) {
    // Letter D gives 1 << 3, or 8; no letter gives an empty mask. Letters must be upper case: 'a'
    // would shift by 32.
    const uint32_t mask = event.letter != 0 ? 1u << (event.letter - 'A') : 0;
    return DeviceBroadcast{
        .event = what, .type = DeviceType::Volume, .unit_mask = mask, .volume_flags = flags};
  };
  const auto of_interface = [](DeviceEvent what) {
    return DeviceBroadcast{
        .event = what, .type = DeviceType::Interface, .interface_class = kCdRomInterfaceClass};
  };
  switch (event.kind) {
    // The interface comes first on arrival and last on removal.
    case DriveEvent::Kind::DriveArrived: return {of_interface(Arrival), of_volume(Arrival, 0)};
    case DriveEvent::Kind::DriveRemoved:
      return {of_volume(RemoveComplete, 0), of_interface(RemoveComplete)};
    case DriveEvent::Kind::MediumArrived: return {of_volume(Arrival, volume_flag::kMedium)};
    case DriveEvent::Kind::MediumRemoved: return {of_volume(RemoveComplete, volume_flag::kMedium)};
  }
  return {};
}

}  // namespace vorx::platform
