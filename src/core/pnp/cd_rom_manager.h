#pragma once

#include <map>
#include <memory>
#include <set>

#include "core/pnp/notification_receiver.h"

namespace vorx {

// Called as the receiver's clients are. A drive is named by the N of "CdRomN".
class IPnPCdRomNotification2k {
 public:
  virtual ~IPnPCdRomNotification2k() = default;

  virtual void OnDriveArrived(int number) = 0;
  virtual bool OnQueryRemoveDrive(int number) = 0;
  virtual void OnDriveRemoved(int number) = 0;
};

// Turns the system's broadcasts, which say only that some drive came or went, into which one did.
// It keeps every drive open, so as to be asked before one is removed. The receiver's lock guards
// all of it.
class PnPCdRomManager2k final : private IPnPDeviceInterface {
 public:
  // The drives that are there already are not reported.
  explicit PnPCdRomManager2k(PnPNotificationReceiver& receiver);
  ~PnPCdRomManager2k() override;

  // Null clears it. False when another is in its place.
  bool SetSink(IPnPCdRomNotification2k* sink) { return receiver_.SetSink(sink_, sink); }

 private:
  class PnPCdRomDeviceHandle2k;

  platform::Guid GetInterfaceClass() const override { return platform::kCdRomInterfaceClass; }
  void OnInterfaceArrival() override { Rescan(); }
  void OnInterfaceRemoval() override { Rescan(); }

  void Rescan();
  bool Watch(int number);

  PnPNotificationReceiver& receiver_;
  std::set<int> known_;
  std::map<int, std::unique_ptr<PnPCdRomDeviceHandle2k>> handles_;
  IPnPCdRomNotification2k* sink_ = nullptr;
};

}  // namespace vorx
