#include "core/notifications/notifications.h"

#include <algorithm>
#include <utility>

#include "core/api/vorx_api.h"
#include "core/export_guard.h"
#include "core/pnp/plug_and_play.h"

namespace vorx {

int32_t CAPINotifications::RegisterDriveChange(DriveCallback callback) {
  return Register(kAllDrives, callback);
}

int32_t CAPINotifications::UnregisterDriveChange(DriveCallback callback) {
  const std::lock_guard lock(mutex_);
  return Remove(kAllDrives, callback) ? VORX_NOTIFY_OK : VORX_NOTIFY_INVALID;
}

int32_t CAPINotifications::RegisterDiscChange(DeviceAddress drive, DriveCallback callback) {
  return Register({VORX_WATCH_DISC, drive}, callback);
}

void CAPINotifications::UnregisterDiscChange(DeviceAddress drive, DriveCallback callback) {
  const std::lock_guard lock(mutex_);
  Remove({VORX_WATCH_DISC, drive}, callback);
}

int32_t CAPINotifications::RegisterUseChange(CRecorderInfo* drive, DriveCallback callback) {
  const bool busy = drive && IsDriveBusy(drive->GetDriver());
  const std::lock_guard lock(mutex_);
  if (closed_ || !StartPolling() || drive == nullptr) return VORX_NOTIFY_UNAVAILABLE;
  const DeviceAddress address = {drive->host(), drive->target()};
  // A drive that was plugged in again is a new object at the old address.
  polled_.try_emplace(address, PolledDrive{drive, busy}).first->second.recorder = drive;
  Add({VORX_WATCH_USE, address}, callback);
  return VORX_NOTIFY_OK;
}

void CAPINotifications::UnregisterUseChange(DeviceAddress drive, DriveCallback callback) {
  PollingThreads stopped;  // waited for when the lock has been released
  const std::lock_guard lock(mutex_);
  Remove({VORX_WATCH_USE, drive}, callback);
  if (!callbacks_.contains({VORX_WATCH_USE, drive})) polled_.erase(drive);
  if (polled_.empty()) stopped = StopPolling();
}

void CAPINotifications::Reset() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  callbacks_.clear();
  polled_.clear();
  const PollingThreads stopped = StopPolling();
  CDeviceChangeManager* const manager = std::exchange(manager_, nullptr);
  lock.unlock();
  if (manager != nullptr) manager->RemoveListener(*this);
}

// A callback cannot wait for a polling thread: it may be running on that thread, or hold the lock
// that the thread needs. The threads then stay here until the next chance.
bool CAPINotifications::StartPolling() {
  if (polling_) return true;
  polling_threads_.push_back(std::make_unique<CAPINotifyPollingThread>([this] { Poll(); }));
  polling_ = polling_threads_.back()->Start();
  return polling_;
}

CAPINotifications::PollingThreads CAPINotifications::StopPolling() {
  polling_ = false;
  for (const auto& thread : polling_threads_) thread->RequestStop();
  return in_callback_ ? PollingThreads() : std::exchange(polling_threads_, {});
}

int32_t CAPINotifications::Register(const Subject& subject, DriveCallback callback) {
  const std::lock_guard lock(mutex_);
  if (closed_) return VORX_NOTIFY_UNAVAILABLE;
  if (!Add(subject, callback)) return VORX_NOTIFY_INVALID;
  if (manager_ == nullptr) {
    manager_ = GetVorxAPI().GetPnP().GetDeviceChangeManager();
    if (manager_ == nullptr) return VORX_NOTIFY_UNAVAILABLE;
    manager_->AddListener(*this);
  }
  return VORX_NOTIFY_OK;
}

bool CAPINotifications::Has(const Subject& subject, DriveCallback callback) const {
  const auto found = callbacks_.find(subject);
  return found != callbacks_.end() && std::ranges::count(found->second, callback) > 0;
}

bool CAPINotifications::Add(const Subject& subject, DriveCallback callback) {
  if (Has(subject, callback)) return false;
  callbacks_[subject].push_back(callback);
  return true;
}

bool CAPINotifications::Remove(const Subject& subject, DriveCallback callback) {
  if (!Has(subject, callback)) return false;
  std::erase(callbacks_[subject], callback);
  if (callbacks_[subject].empty()) callbacks_.erase(subject);
  return true;
}

void CAPINotifications::Notify(const Subject& subject, DeviceAddress drive, int32_t event) {
  const std::lock_guard lock(mutex_);
  const auto found = callbacks_.find(subject);
  if (found == callbacks_.end()) return;
  // A copy, since callbacks change the list.
  for (const DriveCallback& callback : std::vector(found->second)) {
    if (callback.function == nullptr || !Has(subject, callback)) continue;
    in_callback_ = true;
    GuardExport([&] { callback.function(drive.host, drive.target, event, callback.user_data); });
    in_callback_ = false;
  }
}

void CAPINotifications::OnDeviceChange(const CSCSINotificationMessage& message) {
  using enum CSCSINotificationMessage::Kind;
  const DeviceAddress drive = message.address;
  switch (message.kind) {
    case DriveArrived: return Notify(kAllDrives, drive, VORX_DRIVE_ADDED);
    case DriveRemoved: return Notify(kAllDrives, drive, VORX_DRIVE_REMOVED);
    case MediumArrived: return Notify({VORX_WATCH_DISC, drive}, drive, VORX_DRIVE_DISC_INSERTED);
    case MediumRemoved: return Notify({VORX_WATCH_DISC, drive}, drive, VORX_DRIVE_DISC_REMOVED);
    case VolumesChanged: return;
  }
}

void CAPINotifications::Poll() {
  const std::lock_guard lock(mutex_);
  // A copy, since callbacks change the map.
  for (const auto& [address, before] : std::map(polled_)) {
    const bool busy = IsDriveBusy(before.recorder->GetDriver());
    const auto drive = polled_.find(address);
    if (drive == polled_.end() || std::exchange(drive->second.busy, busy) == busy) continue;
    Notify({VORX_WATCH_USE, address}, address, busy ? VORX_DRIVE_BUSY : VORX_DRIVE_FREE);
  }
}

}  // namespace vorx
