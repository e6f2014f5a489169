#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/devices/recorder_info.h"
#include "core/notifications/device_change_manager.h"
#include "core/notifications/polling_thread.h"
#include "vorx/devices.h"

namespace vorx {

struct DriveCallback {
  VORX_DRIVE_CALLBACK function;
  void* user_data;

  bool operator==(const DriveCallback&) const = default;
};

// The caller's drive callbacks. Any thread may call it, a callback too. One callback runs at a
// time, and none runs after it was unregistered. Results are VORX_NOTIFY_ values.
class CAPINotifications final : private IDeviceChangeHandler {
 public:
  ~CAPINotifications() { Reset(); }

  int32_t RegisterDriveChange(DriveCallback callback);
  int32_t UnregisterDriveChange(DriveCallback callback);

  int32_t RegisterDiscChange(DeviceAddress drive, DriveCallback callback);
  void UnregisterDiscChange(DeviceAddress drive, DriveCallback callback);

  // Changes from the drive's present state on are reported. A drive that is not listed (null)
  // answers VORX_NOTIFY_UNAVAILABLE, and the polling starts all the same.
  int32_t RegisterUseChange(CRecorderInfo* drive, DriveCallback callback);
  void UnregisterUseChange(DeviceAddress drive, DriveCallback callback);

  // Ends all notifications for good, and waits for a running callback. Not for callbacks.
  void Reset();

 private:
  // What is watched: a VORX_WATCH_ value and a drive, or the coming and going of all drives.
  using Subject = std::pair<int32_t, DeviceAddress>;
  static constexpr Subject kAllDrives = {-1, {}};

  struct PolledDrive {
    CRecorderInfo* recorder;  // the drive list's
    bool busy;
  };
  using PollingThreads = std::vector<std::unique_ptr<CAPINotifyPollingThread>>;

  int32_t Register(const Subject& subject, DriveCallback callback);
  bool Add(const Subject& subject, DriveCallback callback);
  bool Remove(const Subject& subject, DriveCallback callback);
  bool Has(const Subject& subject, DriveCallback callback) const;
  void Notify(const Subject& subject, DeviceAddress drive, int32_t event);

  void OnDeviceChange(const CSCSINotificationMessage& message) override;
  void Poll();
  bool StartPolling();
  PollingThreads StopPolling();

  std::recursive_mutex mutex_;  // held while a callback runs
  bool in_callback_ = false;
  bool closed_ = false;
  CDeviceChangeManager* manager_ = nullptr;                  // while this listens to it
  std::map<Subject, std::vector<DriveCallback>> callbacks_;  // no list is empty
  std::map<DeviceAddress, PolledDrive> polled_;
  PollingThreads polling_threads_;  // while polling_ the last runs; the rest are stopped
  bool polling_ = false;
};

}  // namespace vorx
