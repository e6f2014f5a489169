#include "core/pnp/cd_rom_manager.h"

#include "platform/optical_drives.h"

namespace vorx {

class PnPCdRomManager2k::PnPCdRomDeviceHandle2k final : public IPnPDeviceHandle {
 public:
  PnPCdRomDeviceHandle2k(PnPCdRomManager2k& manager, int number,
                         std::unique_ptr<platform::WatchedDrive> drive)
      : manager_(manager), number_(number), drive_(std::move(drive)) {
    manager_.receiver_.AddNotifier(*this);
  }
  ~PnPCdRomDeviceHandle2k() override { manager_.receiver_.RemoveNotifier(*this); }

  uintptr_t GetHandle() const override { return drive_->handle(); }

  bool OnQueryRemove() override {
    const bool allowed = manager_.sink_ == nullptr || manager_.sink_->OnQueryRemoveDrive(number_);
    if (allowed) drive_->Close();
    return allowed;
  }

  // These two destroy the object. The drive stays known until a rescan misses it.
  void OnRemovePending() override { manager_.handles_.erase(int{number_}); }
  void OnQueryRemoveFailed() override { manager_.Watch(number_); }

 private:
  PnPCdRomManager2k& manager_;
  const int number_;
  const std::unique_ptr<platform::WatchedDrive> drive_;
};

PnPCdRomManager2k::PnPCdRomManager2k(PnPNotificationReceiver& receiver) : receiver_(receiver) {
  const auto lock = receiver_.Lock();
  receiver_.AddNotifier(*this);
  try {
    Rescan();
  } catch (...) {
    receiver_.RemoveNotifier(*this);
    handles_.clear();
    throw;
  }
}

PnPCdRomManager2k::~PnPCdRomManager2k() {
  const auto lock = receiver_.Lock();
  receiver_.RemoveNotifier(*this);
  handles_.clear();
}

void PnPCdRomManager2k::Rescan() {
  std::set<int> present;
  for (const platform::OpticalDrive& drive : platform::ListOpticalDrives()) {
    present.insert(drive.number);
  }
  for (const int number : std::set(known_)) {
    if (present.contains(number)) continue;
    handles_.erase(number);
    known_.erase(number);
    if (sink_ != nullptr) sink_->OnDriveRemoved(number);
  }
  for (const int number : present) {
    // One that cannot be opened yet is tried again next time.
    if (known_.contains(number) || !Watch(number)) continue;
    known_.insert(number);
    if (sink_ != nullptr) sink_->OnDriveArrived(number);
  }
}

// Replaces the drive's handle, if it has one.
bool PnPCdRomManager2k::Watch(int number) {
  handles_.erase(number);
  std::unique_ptr<platform::WatchedDrive> drive = platform::WatchedDrive::Open(number);
  if (drive == nullptr) return false;
  handles_.emplace(number,
                   std::make_unique<PnPCdRomDeviceHandle2k>(*this, number, std::move(drive)));
  return true;
}

}  // namespace vorx
