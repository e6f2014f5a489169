// A hidden window on a thread of its own, through which the system's broadcasts reach the engine.
//
// Linux has no such window. There the thread listens to the kernel's device events, and no question
// about power, the session or a device's removal is ever asked.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/broadcasts.h"

namespace vorx::platform {

// Holds something of the system's until it is destroyed.
class Registration {
 public:
  virtual ~Registration() = default;
};

// A drive that is kept open only so that the system asks before it removes it.
class WatchedDrive {
 public:
  // Null when the drive cannot be opened.
  static std::unique_ptr<WatchedDrive> Open(int number);

  // What broadcasts call the drive, also after Close().
  uintptr_t handle() const { return handle_; }
  // Lets the removal go ahead.
  void Close() { open_handle_.reset(); }
  bool IsOpen() const { return open_handle_ != nullptr; }

  // Whether the handle is only a name, because no system stands behind it that would ask.
  static bool IsPseudoHandle(uintptr_t handle) { return handle % 2 != 0; }

  explicit WatchedDrive(int number);  // with a pseudo handle
  WatchedDrive(uintptr_t handle, std::unique_ptr<Registration> open_handle)
      : handle_(handle), open_handle_(std::move(open_handle)) {}

 private:
  uintptr_t handle_;
  std::unique_ptr<Registration> open_handle_;
};

// Any thread may call the window.
class CWindowOfAThread {
 public:
  virtual ~CWindowOfAThread() = default;

  // Broadcasts of volumes and device nodes come unasked, the others while the answer of one of
  // these lives. It is null when the system refuses.
  virtual std::unique_ptr<Registration> WatchInterfaceClass(const Guid& interface_class) = 0;
  virtual std::unique_ptr<Registration> WatchHandle(uintptr_t handle) = 0;

  // What the user is shown when the window holds up a shutdown, where the system does so. Only for
  // the window's own thread.
  virtual void SetCaption(const std::u16string& caption) = 0;
  virtual void SetShutdownBlockReason(const std::u16string& reason) = 0;
};

// Its operations run on the window's thread and must not throw. False refuses what was asked.
class WindowHandler {
 public:
  virtual void OnStart(CWindowOfAThread&) {}
  virtual bool OnDeviceChange(const DeviceBroadcast&) { return true; }
  virtual bool OnPowerBroadcast(PowerEvent, intptr_t /*data*/) { return true; }
  virtual bool OnQueryEndSession() { return true; }

 protected:
  ~WindowHandler() = default;
};

enum class WindowPurpose { Devices, Session };

class NativeWindow;

// The handler is not running, and never runs again, once the destructor returns. Make the object
// the last member of whatever the handler uses.
class CWindowedThread {
 public:
  // `class_name` must differ from that of every other living window. Throws std::system_error when
  // the system has no thread to give.
  CWindowedThread(WindowPurpose purpose, std::u16string class_name, WindowHandler& handler);
  ~CWindowedThread();
  CWindowedThread(const CWindowedThread&) = delete;
  CWindowedThread& operator=(const CWindowedThread&) = delete;

  // Waits until the thread has made the window. Null when it could not.
  CWindowOfAThread* AwaitWindow() const;
  // Likewise, but gives up after that much real time.
  CWindowOfAThread* AwaitWindow(std::chrono::milliseconds limit) const;

 private:
  void Run(WindowPurpose purpose, const std::u16string& class_name, WindowHandler& handler);

  std::unique_ptr<NativeWindow> window_;  // not to be read before `made_` is ready
  std::promise<void> making_;
  const std::shared_future<void> made_ = making_.get_future().share();
  std::thread thread_;
};

}  // namespace vorx::platform
