/*
 * Shares one handle per drive across the process and opens its device on demand. For() finds or
 * adds the handle in a container guarded by its own mutex, while each handle's mutex serializes
 * the work on its transport. The transport is opened by whichever call first needs it, and dropped
 * by Close() or when the device is gone.
 */
#include "support/scsi/device_handle.h"

#include <map>
#include <optional>

#include "platform/optical_drives.h"

namespace vorx {
namespace {

// What MaxTransferSize() answers while the device cannot be opened.
constexpr size_t kSafeTransferSize = 64 * 1024;

std::mutex container_mutex;
// No value means that there is no container, which differs from an empty one: For() then hands out
// private handles.
std::optional<std::map<int, std::shared_ptr<DeviceHandle>>> container;

}  // namespace

void CreateDeviceHandleContainer() {
  const std::lock_guard lock(container_mutex);
  if (!container) container.emplace();
}

void DestroyDeviceHandleContainer() {
  const std::lock_guard lock(container_mutex);
  container.reset();
}

std::shared_ptr<DeviceHandle> FindDeviceHandle(int number) {
  const std::lock_guard lock(container_mutex);
  return container && container->contains(number) ? container->at(number) : nullptr;
}

std::shared_ptr<DeviceHandle> DeviceHandle::For(int number) {
  auto fresh = std::make_shared<DeviceHandle>(number);
  const std::lock_guard lock(container_mutex);
  // try_emplace() keeps an entry that is already there, and `fresh` is then discarded. That costs
  // little, as making a handle does not open the device.
  return container ? container->try_emplace(number, fresh).first->second : fresh;
}

// The caller must hold mutex_. A failed opening leaves transport_ null, so the next call tries
// again.
platform::ScsiTransport* DeviceHandle::Transport() {
  if (!transport_) transport_ = platform::OpenOpticalDrive(number_);
  return transport_.get();
}

bool DeviceHandle::Open() {
  const std::lock_guard lock(mutex_);
  return Transport() != nullptr;
}

void DeviceHandle::Close() {
  const std::lock_guard lock(mutex_);
  transport_.reset();
}

platform::ScsiResult DeviceHandle::Execute(const platform::ScsiCommand& command) {
  const std::lock_guard lock(mutex_);
  if (!Transport()) return {.status = platform::ScsiStatus::NoDevice};
  const platform::ScsiResult result = transport_->Execute(command);
  // Dropping the dead transport lets the next command open the device anew, for instance once the
  // drive is plugged in again.
  if (result.status == platform::ScsiStatus::NoDevice) transport_.reset();
  return result;
}

size_t DeviceHandle::MaxTransferSize() {
  const std::lock_guard lock(mutex_);
  return Transport() ? transport_->MaxTransferSize() : kSafeTransferSize;
}

bool DeviceHandle::ClaimMedium(bool claim) {
  const std::lock_guard lock(mutex_);
  // Without a transport there is no claim to give up, so the device is not opened just for that.
  if (!claim && !transport_) return true;
  return Transport() && transport_->ClaimMedium(claim);
}

bool DeviceHandle::SuspendPolling(bool suspend) {
  const std::lock_guard lock(mutex_);
  if (!suspend && !transport_) return true;
  return Transport() && transport_->SuspendPolling(suspend);
}

}  // namespace vorx
