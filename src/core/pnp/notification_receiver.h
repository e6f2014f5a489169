#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "core/pnp/pnp_clients.h"
#include "platform/message_window.h"

namespace vorx {

// Hands the system's device and power broadcasts to those who asked for them. Any thread may call
// it. It owns no client; once one has been removed, it is not running and is never called again.
class PnPNotificationReceiver final : public platform::WindowHandler {
 public:
  // Null when it gets no thread or no window.
  static std::unique_ptr<PnPNotificationReceiver> Create();

  // Nothing is added when the system refuses, or when that handle or class is watched already.
  void AddNotifier(IPnPDeviceHandle& client);
  void AddNotifier(IPnPDeviceInterface& client);
  void RemoveNotifier(IPnPDeviceHandle& client);
  void RemoveNotifier(IPnPDeviceInterface& client);

  // There is one of each; null clears it. False when another is in its place.
  bool SetVolumeSink(IPnPVolumeChanged* sink) { return SetSink(volume_sink_, sink); }
  bool SetDevNodeSink(IPnPDevNodeChanged* sink) { return SetSink(node_sink_, sink); }
  bool SetPowerSink(IPnPPowerChanged* sink) { return SetSink(power_sink_, sink); }

  // Holds broadcasts back while the answer lives, for work that clients also do in answer to one.
  std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(mutex_); }

  // Stores a sink under that lock, by the rule of those above.
  template <typename Sink>
  bool SetSink(Sink*& place, Sink* sink) {
    const std::lock_guard lock(mutex_);
    if (sink != nullptr && place != nullptr) return false;
    place = sink;
    return true;
  }

  bool OnDeviceChange(const platform::DeviceBroadcast& broadcast) override;
  bool OnPowerBroadcast(platform::PowerEvent event, intptr_t data) override;

 private:
  template <typename Client>
  struct PnPNotifier {
    Client* client;
    std::unique_ptr<platform::Registration> registration;
  };
  using HandleNotifiers = std::list<PnPNotifier<IPnPDeviceHandle>>;
  using InterfaceNotifiers = std::list<PnPNotifier<IPnPDeviceInterface>>;

  PnPNotificationReceiver();

  HandleNotifiers::iterator Find(uintptr_t handle);
  InterfaceNotifiers::iterator Find(const platform::Guid& interface_class);

  bool Dispatch(const platform::DeviceBroadcast& broadcast);
  void DispatchToVolumeSink(const platform::DeviceBroadcast& broadcast);
  void DispatchToInterface(const platform::DeviceBroadcast& broadcast);
  bool DispatchToHandle(const platform::DeviceBroadcast& broadcast);
  bool AskForRemoval(uintptr_t handle);
  IPnPDeviceHandle* TakePendingClient();

  std::recursive_mutex mutex_;
  HandleNotifiers handles_;
  InterfaceNotifiers interfaces_;
  // Taken out of `handles_` by a query, until the removal goes ahead or fails.
  std::optional<PnPNotifier<IPnPDeviceHandle>> pending_;
  IPnPVolumeChanged* volume_sink_ = nullptr;
  IPnPDevNodeChanged* node_sink_ = nullptr;
  IPnPPowerChanged* power_sink_ = nullptr;
  platform::CWindowedThread thread_;
};

}  // namespace vorx
