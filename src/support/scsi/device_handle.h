#pragma once

#include <memory>
#include <mutex>

#include "platform/scsi.h"

namespace vorx {

// This process's way to one drive. It opens the device for the first command, and again after
// Close() or after the drive was unplugged. Any thread may call it; commands run one at a time.
class DeviceHandle {
 public:
  explicit DeviceHandle(int number) : number_(number) {}

  // The one handle of "CdRom<number>" in the device-handle container; a private handle while there
  // is no container.
  static std::shared_ptr<DeviceHandle> For(int number);

  // False when the device cannot be opened.
  bool Open();
  // Lets the system remove the device. A claim on the medium ends, and polling resumes.
  void Close();

  // As in platform::ScsiTransport. Without a device, commands end with ScsiStatus::NoDevice.
  platform::ScsiResult Execute(const platform::ScsiCommand& command);
  size_t MaxTransferSize();
  bool ClaimMedium(bool claim);
  bool SuspendPolling(bool suspend);

 private:
  platform::ScsiTransport* Transport();

  const int number_;
  std::mutex mutex_;
  std::unique_ptr<platform::ScsiTransport> transport_;
};

// The container lives from start-up to shutdown. Handles that are still in use outlive it.
void CreateDeviceHandleContainer();
void DestroyDeviceHandleContainer();

// The container's handle of that drive when one was ever asked for, else null.
std::shared_ptr<DeviceHandle> FindDeviceHandle(int number);

}  // namespace vorx
