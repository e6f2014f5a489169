#include "core/notifications/device_change_manager.h"

#include <algorithm>

#include "core/export_guard.h"
#include "support/errors/error_list.h"

namespace vorx {

std::unique_ptr<CDeviceChangeManager> CDeviceChangeManager::Create() {
  const ScopedErrorRollback quiet;
  std::unique_ptr<CDeviceChangeManager> manager(new CDeviceChangeManager);
  return manager->thread_.StartThread() ? std::move(manager) : nullptr;
}

CDeviceChangeManager::~CDeviceChangeManager() {
  const std::lock_guard lock(mutex_);
  stopping_ = true;
  posted_.notify_one();
}

bool CDeviceChangeManager::AddListener(IDeviceChangeHandler& listener) {
  const std::lock_guard lock(mutex_);
  listeners_.push_back(&listener);
  return std::ranges::count(listeners_, &listener) == 1;
}

bool CDeviceChangeManager::RemoveListener(IDeviceChangeHandler& listener) {
  const std::lock_guard delivery(delivery_mutex_);
  const std::lock_guard lock(mutex_);
  return std::erase(listeners_, &listener) > 0;
}

void CDeviceChangeManager::Post(const CSCSINotificationMessage& message) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    queue_.push_back(message);
    posted_.notify_one();
  } catch (const std::bad_alloc&) {
  }
}

void CDeviceChangeManager::Run() {
  for (;;) {
    std::unique_lock lock(mutex_);
    posted_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    const CSCSINotificationMessage message = queue_.front();
    queue_.pop_front();
    lock.unlock();

    // Neither a listener's error entries nor its exception are any business of later messages.
    const ScopedErrorRollback quiet;
    GuardExport([&] { Deliver(message); });
  }
}

void CDeviceChangeManager::Deliver(const CSCSINotificationMessage& message) {
  const std::lock_guard delivery(delivery_mutex_);
  for (IDeviceChangeHandler* listener : GetListeners()) {
    const bool removed_meanwhile = std::ranges::count(GetListeners(), listener) == 0;
    if (!removed_meanwhile) listener->OnDeviceChange(message);
  }
}

std::vector<IDeviceChangeHandler*> CDeviceChangeManager::GetListeners() {
  const std::lock_guard lock(mutex_);
  return listeners_;
}

}  // namespace vorx
