#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/optical_drives.h"
#include "platform/system_drivers.h"
#include "platform/system_info.h"

namespace vorx {

// What the lock-out needs of the machine.
struct PacketWriterHost {
  bool is_nt = IsWindowsNT();
  std::function<decltype(platform::OpenSystemDriver)> open_driver = platform::OpenSystemDriver;
  std::function<std::vector<platform::OpticalDrive>()> list_drives = platform::ListOpticalDrives;
};

// Whether Vorx's own packet-writing driver is installed.
bool IsPaktDriverPresent(const PacketWriterHost& host = {});

// Takes the optical drives away from the packet-writing driver BSUDF, which would disturb a
// recording, and gives them back at the end of the scope. With Vorx's own driver installed it
// leaves all as it is. Failures are silent. While one lives, a second does nothing.
class CPaktDisabler {
 public:
  explicit CPaktDisabler(const PacketWriterHost& host = {});
  ~CPaktDisabler();
  CPaktDisabler(const CPaktDisabler&) = delete;
  CPaktDisabler& operator=(const CPaktDisabler&) = delete;

  // Whether BSUDF kept any drive.
  bool WasRefused() const { return refused_; }

 private:
  struct LOCK_INFO {
    uint8_t drive_index;  // 0 for A
    uint32_t token;
  };

  void Take(uint8_t drive_index);
  void GiveBack(const LOCK_INFO& lock);

  std::unique_ptr<platform::SystemDriver> driver_;
  std::vector<LOCK_INFO> locks_;
  bool refused_ = false;
};

}  // namespace vorx
