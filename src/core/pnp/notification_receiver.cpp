#include "core/pnp/notification_receiver.h"

#include <algorithm>
#include <system_error>

#include "core/export_guard.h"
#include "platform/format.h"

namespace vorx {

using platform::DeviceBroadcast;
using platform::DeviceType;
using platform::PowerEvent;
using enum platform::DeviceEvent;

PnPNotificationReceiver::PnPNotificationReceiver()
    : thread_(platform::WindowPurpose::Devices,
              FormatStringW(u"PNPNOTIFICATIONRECEIVER_%p", static_cast<const void*>(this)), *this) {
}

std::unique_ptr<PnPNotificationReceiver> PnPNotificationReceiver::Create() {
  try {
    std::unique_ptr<PnPNotificationReceiver> receiver(new PnPNotificationReceiver);
    return receiver->thread_.AwaitWindow() != nullptr ? std::move(receiver) : nullptr;
  } catch (const std::system_error&) {
    return nullptr;
  }
}

auto PnPNotificationReceiver::Find(uintptr_t handle) -> HandleNotifiers::iterator {
  return std::ranges::find(handles_, handle, [](auto& entry) { return entry.client->GetHandle(); });
}

auto PnPNotificationReceiver::Find(const platform::Guid& interface_class)
    -> InterfaceNotifiers::iterator {
  return std::ranges::find(interfaces_, interface_class,
                           [](auto& entry) { return entry.client->GetInterfaceClass(); });
}

void PnPNotificationReceiver::AddNotifier(IPnPDeviceHandle& client) {
  const std::lock_guard lock(mutex_);
  if (Find(client.GetHandle()) != handles_.end()) return;
  if (auto registration = thread_.AwaitWindow()->WatchHandle(client.GetHandle())) {
    handles_.push_back({&client, std::move(registration)});
  }
}

void PnPNotificationReceiver::AddNotifier(IPnPDeviceInterface& client) {
  const std::lock_guard lock(mutex_);
  if (Find(client.GetInterfaceClass()) != interfaces_.end()) return;
  if (auto registration = thread_.AwaitWindow()->WatchInterfaceClass(client.GetInterfaceClass())) {
    interfaces_.push_back({&client, std::move(registration)});
  }
}

// By the client and not by its handle: once that is closed, the system may give it to another.
void PnPNotificationReceiver::RemoveNotifier(IPnPDeviceHandle& client) {
  const std::lock_guard lock(mutex_);
  handles_.remove_if([&](const auto& entry) { return entry.client == &client; });
  if (pending_ && pending_->client == &client) pending_.reset();
}

void PnPNotificationReceiver::RemoveNotifier(IPnPDeviceInterface& client) {
  const std::lock_guard lock(mutex_);
  interfaces_.remove_if([&](const auto& entry) { return entry.client == &client; });
}

bool PnPNotificationReceiver::OnPowerBroadcast(PowerEvent event, intptr_t data) {
  const std::lock_guard lock(mutex_);
  if (power_sink_ == nullptr || !platform::IsKnown(event)) return true;
  return GuardExport(true, [&] { return power_sink_->OnPower(event, data); }) ||
         event != PowerEvent::QuerySuspend;
}

bool PnPNotificationReceiver::OnDeviceChange(const DeviceBroadcast& broadcast) {
  const std::lock_guard lock(mutex_);
  return GuardExport(true, [&] { return Dispatch(broadcast); }) || broadcast.event != QueryRemove;
}

bool PnPNotificationReceiver::Dispatch(const DeviceBroadcast& broadcast) {
  switch (broadcast.type) {
    case DeviceType::Node:
      return node_sink_ == nullptr || node_sink_->OnDeviceNode(broadcast.event, broadcast.node);
    case DeviceType::Handle: return DispatchToHandle(broadcast);
    case DeviceType::Volume: DispatchToVolumeSink(broadcast); break;
    case DeviceType::Interface: DispatchToInterface(broadcast); break;
  }
  return true;
}

void PnPNotificationReceiver::DispatchToVolumeSink(const DeviceBroadcast& broadcast) {
  if (volume_sink_ == nullptr) return;
  if (broadcast.event == Arrival) {
    volume_sink_->OnVolumeArrival(broadcast.unit_mask, broadcast.volume_flags);
  } else if (broadcast.event == RemoveComplete) {
    volume_sink_->OnVolumeRemoval(broadcast.unit_mask, broadcast.volume_flags);
  }
}

void PnPNotificationReceiver::DispatchToInterface(const DeviceBroadcast& broadcast) {
  const auto notifier = Find(broadcast.interface_class);
  if (notifier == interfaces_.end()) return;
  if (broadcast.event == Arrival) {
    notifier->client->OnInterfaceArrival();
  } else if (broadcast.event == RemoveComplete) {
    notifier->client->OnInterfaceRemoval();
  }
}

bool PnPNotificationReceiver::DispatchToHandle(const DeviceBroadcast& broadcast) {
  if (broadcast.event == QueryRemove) return AskForRemoval(broadcast.handle);
  if (broadcast.event == RemovePending) {
    if (IPnPDeviceHandle* client = TakePendingClient()) client->OnRemovePending();
  } else if (broadcast.event == QueryRemoveFailed) {
    IPnPDeviceHandle* client = TakePendingClient();
    if (client != nullptr && client->GetHandle() == broadcast.handle) client->OnQueryRemoveFailed();
  }
  return true;
}

bool PnPNotificationReceiver::AskForRemoval(uintptr_t handle) {
  pending_.reset();
  const auto notifier = Find(handle);
  if (notifier == handles_.end()) return true;
  pending_ = std::move(*notifier);
  handles_.erase(notifier);
  return pending_->client->OnQueryRemove();
}

IPnPDeviceHandle* PnPNotificationReceiver::TakePendingClient() {
  IPnPDeviceHandle* const client = pending_ ? pending_->client : nullptr;
  pending_.reset();
  return client;
}

}  // namespace vorx
