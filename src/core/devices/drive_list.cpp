/*
 * Keeps one list that owns the drive objects and one of pointers to those still present, of which
 * readers get a copy. Arrivals are only noted, and the next Refresh() scans the noted addresses;
 * removals take effect at once. `mutex_` guards short changes to the lists and is not held while a
 * drive is asked, whereas `access_mutex_` may be held for a whole scan.
 */
#include "core/devices/drive_list.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/devices/drive_names.h"

namespace vorx {
namespace {

DeviceAddress AddressOf(const CSourceDriveInfo* drive) { return {drive->host(), drive->target()}; }

}  // namespace

LockedDrives CSourceDriveList::Lock() {
  LockedDrives locked;
  locked.access_ = std::unique_lock(access_mutex_);
  std::lock_guard lock(mutex_);
  locked.drives_ = current_;
  return locked;
}

void CSourceDriveList::Refresh() {
  std::lock_guard access(access_mutex_);
  std::set<DeviceAddress> addresses = TakeAddressesToScan();
  if (!scanned_) {
    AddDrives(ScanDrives(EnumerateCdRomAddresses()));
    scanned_ = true;
  } else if (!addresses.empty()) {
    AddDrives(ScanDrives(addresses));
    SortByDisplayName();
  }
}

std::set<DeviceAddress> CSourceDriveList::TakeAddressesToScan() {
  std::lock_guard lock(mutex_);
  changed_ = false;
  // From here on removals are collected for AddDrives(), so that a drive unplugged during the scan
  // is not added after it has gone.
  removed_during_scan_.clear();
  // A second arrival notice for a drive already present would otherwise produce a second object
  // for the same address.
  std::erase_if(pending_, [&](DeviceAddress address) { return Find(address) != current_.end(); });
  return std::exchange(pending_, {});
}

void CSourceDriveList::AddDrives(std::vector<std::unique_ptr<CSourceDriveInfo>> drives) {
  std::lock_guard lock(mutex_);
  for (std::unique_ptr<CSourceDriveInfo>& drive : drives) {
    // If the drive came back meanwhile, its address is pending again and the next Refresh() finds
    // it.
    if (removed_during_scan_.contains(AddressOf(drive.get()))) continue;
    current_.push_back(owned_.emplace_back(std::move(drive)).get());
  }
}

// Shorter names first, so that letters precede device names and CdRom9 precedes CdRom10.
void CSourceDriveList::SortByDisplayName() {
  std::map<CSourceDriveInfo*, std::pair<size_t, std::string>> keys;
  // The names are gathered before `mutex_` is taken, because they need questions to the driver and
  // the system. Refresh() already holds `access_mutex_`, which may be locked again as it is
  // recursive.
  for (CSourceDriveInfo* drive : Lock()) {
    const std::string name = GetDriveDisplayName(drive->GetDriver());
    keys[drive] = {name.size(), name};
  }
  std::lock_guard lock(mutex_);
  // No drive can have been added since, only removed, so each one left has its key.
  std::ranges::stable_sort(current_, {}, [&](CSourceDriveInfo* drive) { return keys[drive]; });
}

void CSourceDriveList::AddPendingAddress(DeviceAddress address) {
  std::lock_guard lock(mutex_);
  // An address that is already pending changes nothing and does not set the flag.
  changed_ |= pending_.insert(address).second;
}

void CSourceDriveList::RemoveDriveByAddress(DeviceAddress address) {
  std::unique_lock lock(mutex_);
  pending_.erase(address);
  removed_during_scan_.insert(address);
  const auto found = Find(address);
  if (found == current_.end()) return;
  CDRDriver* driver = (*found)->GetConnection();
  // Only the pointer goes; `owned_` keeps the object for handles still in use.
  current_.erase(found);
  changed_ = true;
  lock.unlock();
  // Called without the lock, so that a slow driver does not block other users of the list.
  if (driver != nullptr) driver->SetProperty(DriveProperty::IsPresent, 0);
}

bool CSourceDriveList::IsChanged() const {
  std::lock_guard lock(mutex_);
  return changed_;
}

void CSourceDriveList::Clear() {
  std::vector<std::unique_ptr<CSourceDriveInfo>> drives;  // closed when the locks are released
  std::lock_guard access(access_mutex_);
  std::lock_guard lock(mutex_);
  current_.clear();
  pending_.clear();
  drives.swap(owned_);
  // The next Refresh() scans the whole machine again.
  scanned_ = changed_ = false;
}

// The caller must hold `mutex_`, and go on holding it while it uses the iterator.
std::vector<CSourceDriveInfo*>::iterator CSourceDriveList::Find(DeviceAddress address) {
  return std::ranges::find(current_, address, AddressOf);
}

}  // namespace vorx
