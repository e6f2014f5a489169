#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "core/devices/drive_scan.h"
#include "core/devices/recorder_info.h"

namespace vorx {

// The drives of the list as they were when it was locked. No scan runs while this lives; a drive
// may still be unplugged, but its object stays.
class LockedDrives {
 public:
  auto begin() const { return drives_.begin(); }
  auto end() const { return drives_.end(); }
  size_t size() const { return drives_.size(); }

 private:
  friend class CSourceDriveList;

  std::unique_lock<std::recursive_mutex> access_;
  std::vector<CSourceDriveInfo*> drives_;
};

// The machine's drives. Any thread may call it.
class CSourceDriveList {
 public:
  // A thread may lock the list again while it holds it.
  LockedDrives Lock();

  // The first call scans the machine; later ones look only at the addresses that have arrived.
  void Refresh();

  // For plug and play; these never wait for a reader or a scan. A removed drive lives on until
  // Clear(), so that its handle stays valid.
  void AddPendingAddress(DeviceAddress address);
  void RemoveDriveByAddress(DeviceAddress address);
  bool IsChanged() const;

  // Destroys every drive, the removed ones too.
  void Clear();

 private:
  std::set<DeviceAddress> TakeAddressesToScan();
  void AddDrives(std::vector<std::unique_ptr<CSourceDriveInfo>> drives);
  void SortByDisplayName();
  std::vector<CSourceDriveInfo*>::iterator Find(DeviceAddress address);

  // Held by readers and scans, which talk to drives. Taken before `mutex_`.
  std::recursive_mutex access_mutex_;
  bool scanned_ = false;
  std::vector<std::unique_ptr<CSourceDriveInfo>> owned_;

  mutable std::mutex mutex_;
  std::vector<CSourceDriveInfo*> current_;
  std::set<DeviceAddress> pending_;
  std::set<DeviceAddress> removed_during_scan_;
  bool changed_ = false;
};

}  // namespace vorx
