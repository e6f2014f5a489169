#include "platform/message_window.h"

#include <mutex>
#include <optional>
#include <utility>

#include "platform/native_window.h"
#include "platform/optical_drives.h"

namespace vorx::platform {
namespace {

// Carries the events of simulated drives over to the window's thread.
class SimulatedBroadcasts {
 public:
  explicit SimulatedBroadcasts(NativeWindow& window)
      : listener_([this, &window](const DriveEvent& event) {
          const std::lock_guard lock(mutex_);
          events_.push_back(event);
          window.Wake();
        }) {}

  void Deliver(WindowHandler& handler) {
    std::unique_lock lock(mutex_);
    const std::vector<DriveEvent> events = std::exchange(events_, {});
    lock.unlock();
    for (const DriveEvent& event : events) {
      for (const DeviceBroadcast& broadcast : BroadcastsOf(event))
        handler.OnDeviceChange(broadcast);
    }
  }

 private:
  std::mutex mutex_;
  std::vector<DriveEvent> events_;
  SimulatedDriveListener listener_;
};

}  // namespace

// The system's own handles are even.
WatchedDrive::WatchedDrive(int number)
    : WatchedDrive(2 * number + 1, std::make_unique<Registration>()) {}

std::unique_ptr<WatchedDrive> WatchedDrive::Open(int number) {
  const std::optional<OpticalDrive> drive = FindOpticalDrive(number);
  if (!drive) return nullptr;
  return drive->simulated ? std::make_unique<WatchedDrive>(number) : WatchSystemDrive(number);
}

CWindowedThread::CWindowedThread(WindowPurpose purpose, std::u16string class_name,
                                 WindowHandler& handler)
    : thread_(&CWindowedThread::Run, this, purpose, std::move(class_name), std::ref(handler)) {}

CWindowedThread::~CWindowedThread() {
  if (AwaitWindow() != nullptr) window_->Stop();
  thread_.join();
}

CWindowOfAThread* CWindowedThread::AwaitWindow() const {
  made_.wait();
  return window_.get();
}

CWindowOfAThread* CWindowedThread::AwaitWindow(std::chrono::milliseconds limit) const {
  return made_.wait_for(limit) == std::future_status::ready ? window_.get() : nullptr;
}

void CWindowedThread::Run(WindowPurpose purpose, const std::u16string& class_name,
                          WindowHandler& handler) {
  window_ = NativeWindow::Create(purpose, class_name, handler);
  std::optional<SimulatedBroadcasts> simulated;
  if (window_ && purpose == WindowPurpose::Devices) simulated.emplace(*window_);
  making_.set_value();
  if (!window_) return;
  window_->Run([&] {
    if (simulated) simulated->Deliver(handler);
  });
}

}  // namespace vorx::platform
