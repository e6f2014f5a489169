#include "platform/native_window.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/posix/drive_nodes.h"
#include "platform/posix/uevent.h"

namespace vorx::platform {
namespace {

constexpr uint32_t kKernelGroup = 1;
constexpr uint32_t kUdevGroup = 2;
constexpr size_t kMaxUeventSize = 8192;

// -1 where the system has no such events to give, as in some containers. Only a privileged process
// can send to this kind of socket.
int OpenUeventSocket() {
  const int events =
      socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
  if (events < 0) return -1;
  // udev repeats an event once it has given the device its access rights.
  const bool udev_runs = access("/run/udev/control", F_OK) == 0;
  const sockaddr_nl address = {.nl_family = AF_NETLINK,
                               .nl_groups = udev_runs ? kUdevGroup : kKernelGroup};
  if (bind(events, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return events;
  close(events);
  return -1;
}

// A disc that is still spinning up counts.
bool HoldsMedium(int number) {
  const int device = open(DevicePath(number).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (device < 0) return false;
  const int status = ioctl(device, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  close(device);
  return status == CDS_DISC_OK || status == CDS_DRIVE_NOT_READY;
}

DriveEvent::Kind KindOf(const DriveUevent& uevent) {
  using enum DriveEvent::Kind;
  if (uevent.action == DriveUevent::Action::Added) return DriveArrived;
  if (uevent.action == DriveUevent::Action::Removed) return DriveRemoved;
  return HoldsMedium(uevent.number) ? MediumArrived : MediumRemoved;
}

class EventLoop final : public NativeWindow {
 public:
  EventLoop(int wake, int uevents, WindowHandler& handler)
      : wake_(wake), uevents_(uevents), handler_(handler) {}
  ~EventLoop() override {
    if (uevents_ >= 0) close(uevents_);
    close(wake_);
  }

  void Run(const std::function<void()>& on_wake) override {
    handler_.OnStart(*this);
    while (!stopped_) {
      pollfd sources[] = {{.fd = wake_, .events = POLLIN}, {.fd = uevents_, .events = POLLIN}};
      if (poll(sources, std::size(sources), -1) <= 0) continue;
      if (eventfd_t count; sources[0].revents != 0 && eventfd_read(wake_, &count) == 0) on_wake();
      if (sources[1].revents != 0) ReceiveUevent();
    }
  }

  void Wake() override { eventfd_write(wake_, 1); }
  void Stop() override {
    stopped_ = true;
    Wake();
  }

  // Every event of every drive comes unasked.
  std::unique_ptr<Registration> WatchInterfaceClass(const Guid&) override {
    return std::make_unique<Registration>();
  }
  std::unique_ptr<Registration> WatchHandle(uintptr_t) override {
    return std::make_unique<Registration>();
  }
  void SetCaption(const std::u16string&) override {}
  void SetShutdownBlockReason(const std::u16string&) override {}

 private:
  void ReceiveUevent() {
    char message[kMaxUeventSize];
    const ssize_t size = recv(uevents_, message, sizeof message, 0);
    if (size < 0 && errno == ENOBUFS) {
      // Events were lost. Any arrival has the listeners look at all drives again.
      Announce({.kind = DriveEvent::Kind::DriveArrived});
    }
    const auto uevent = size > 0 ? ParseUevent({message, static_cast<size_t>(size)}) : std::nullopt;
    if (uevent && uevent->number < kMaxDrives) {
      Announce({KindOf(*uevent), uevent->number, LetterOfDrive(uevent->number)});
    }
  }

  void Announce(const DriveEvent& event) {
    for (const DeviceBroadcast& broadcast : BroadcastsOf(event)) handler_.OnDeviceChange(broadcast);
  }

  const int wake_;
  const int uevents_;
  WindowHandler& handler_;
  std::atomic<bool> stopped_ = false;
};

}  // namespace

std::unique_ptr<NativeWindow> NativeWindow::Create(WindowPurpose purpose, const std::u16string&,
                                                   WindowHandler& handler) {
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) return nullptr;
  const int uevents = purpose == WindowPurpose::Devices ? OpenUeventSocket() : -1;
  return std::make_unique<EventLoop>(wake, uevents, handler);
}

// Linux removes a device without asking, so nothing is gained by keeping it open.
std::unique_ptr<WatchedDrive> WatchSystemDrive(int number) {
  return std::make_unique<WatchedDrive>(number);
}

}  // namespace vorx::platform
