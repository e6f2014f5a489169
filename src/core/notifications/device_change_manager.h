#pragma once

#include <condition_variable>
#include <list>
#include <mutex>
#include <vector>

#include "core/devices/drive_names.h"
#include "support/threads/worker_thread.h"

namespace vorx {

struct CSCSINotificationMessage {
  enum class Kind { DriveArrived, DriveRemoved, MediumArrived, MediumRemoved, VolumesChanged };

  Kind kind;
  DeviceAddress address;  // of no meaning with VolumesChanged

  bool operator==(const CSCSINotificationMessage&) const = default;
};

class IDeviceChangeHandler {
 public:
  virtual void OnDeviceChange(const CSCSINotificationMessage& message) = 0;

 protected:
  ~IDeviceChangeHandler() = default;
};

// Hands messages to its listeners, in order and on a thread of its own, so that a slow listener
// never holds up the thread on which the system reports. Any thread may call it, listeners too.
class CDeviceChangeManager {
 public:
  // Null when the system has no thread to give.
  static std::unique_ptr<CDeviceChangeManager> Create();
  // Delivers what is still queued.
  ~CDeviceChangeManager();

  // False when it is a listener already; it is then called once more for each message.
  bool AddListener(IDeviceChangeHandler& listener);
  // Waits for a message that another thread is delivering. False when it was no listener.
  bool RemoveListener(IDeviceChangeHandler& listener);

  // Never waits for a delivery. A message for which there is no memory is lost, and no other.
  void Post(const CSCSINotificationMessage& message) noexcept;

 private:
  CDeviceChangeManager() = default;

  void Run();
  void Deliver(const CSCSINotificationMessage& message);
  std::vector<IDeviceChangeHandler*> GetListeners();

  std::recursive_mutex delivery_mutex_;  // held while listeners run; taken before `mutex_`
  std::mutex mutex_;
  std::condition_variable posted_;
  std::list<CSCSINotificationMessage> queue_;
  std::vector<IDeviceChangeHandler*> listeners_;
  bool stopping_ = false;
  WorkerThread thread_{u"CDeviceChangeManager", [this] { Run(); }};
};

}  // namespace vorx
