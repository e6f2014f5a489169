#include "platform/native_window.h"

#include <windows.h>
// This needs windows.h first.
#include <dbt.h>

#include <atomic>
#include <bit>
#include <optional>

#include "platform/module.h"
#include "platform/optical_drives.h"
#include "platform/win32/wide_text.h"

namespace vorx::platform {
namespace {

constexpr UINT kStartMessage = 0x1B04;
constexpr UINT kWakeMessage = 0x1B05;
constexpr UINT kStopMessage = 0x1B06;

// For functions that older systems lack; null there.
template <typename Function>
Function* FindInUser32(const char* name) {
  const FARPROC address = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(address));
}

class DeviceNotification final : public Registration {
 public:
  explicit DeviceNotification(HDEVNOTIFY notification) : notification_(notification) {}
  ~DeviceNotification() override {
    auto* end = FindInUser32<BOOL WINAPI(HDEVNOTIFY)>("UnregisterDeviceNotification");
    if (end != nullptr) end(notification_);
  }

 private:
  const HDEVNOTIFY notification_;
};

class OpenHandle final : public Registration {
 public:
  explicit OpenHandle(HANDLE handle) : handle_(handle) {}
  ~OpenHandle() override { CloseHandle(handle_); }

 private:
  const HANDLE handle_;
};

// None for the events and types that the engine has no use for; only the others carry a record.
std::optional<DeviceBroadcast> ReadBroadcast(WPARAM event, LPARAM data) {
  if (event < DBT_DEVICEARRIVAL || event > DBT_DEVICEREMOVECOMPLETE || data == 0) return {};
  const DWORD type = reinterpret_cast<const DEV_BROADCAST_HDR*>(data)->dbch_devicetype;
  DeviceBroadcast broadcast = {static_cast<DeviceEvent>(event), static_cast<DeviceType>(type)};
  switch (broadcast.type) {
    case DeviceType::Node:
      broadcast.node = reinterpret_cast<const DEV_BROADCAST_DEVNODE*>(data)->dbcd_devnode;
      return broadcast;
    case DeviceType::Volume:
      broadcast.unit_mask = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(data)->dbcv_unitmask;
      broadcast.volume_flags = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(data)->dbcv_flags;
      return broadcast;
    case DeviceType::Interface:
      broadcast.interface_class = std::bit_cast<Guid>(
          reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(data)->dbcc_classguid);
      return broadcast;
    case DeviceType::Handle:
      broadcast.handle = reinterpret_cast<uintptr_t>(
          reinterpret_cast<const DEV_BROADCAST_HANDLE*>(data)->dbch_handle);
      return broadcast;
  }
  return {};
}

LRESULT BroadcastAnswer(bool granted) { return granted ? TRUE : BROADCAST_QUERY_DENY; }

class HiddenWindow final : public NativeWindow {
 public:
  HiddenWindow(std::u16string class_name, WindowHandler& handler)
      : class_name_(std::move(class_name)), handler_(handler) {}
  ~HiddenWindow() override { UnregisterClassW(ClassName(), Instance()); }

  // It is a top-level window, since only those get broadcasts.
  bool Open(WindowPurpose purpose) {
    const WNDCLASSW window_class = {.lpfnWndProc = Procedure,
                                    .cbWndExtra = sizeof(void*),
                                    .hInstance = Instance(),
                                    .lpszClassName = ClassName()};
    if (RegisterClassW(&window_class) == 0) return false;
    const bool plain = purpose == WindowPurpose::Devices;
    const int position = plain ? 0 : CW_USEDEFAULT;
    const int size = plain ? 1 : CW_USEDEFAULT;
    window_ = CreateWindowExW(0, ClassName(), plain ? ClassName() : nullptr,
                              plain ? 0 : WS_OVERLAPPEDWINDOW, position, position, size, size,
                              nullptr, nullptr, Instance(), nullptr);
    if (window_ == nullptr) return false;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Post(kStartMessage);
    return true;
  }

  void Run(const std::function<void()>& on_wake) override {
    on_wake_ = &on_wake;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  }

  void Wake() override { Post(kWakeMessage); }
  void Stop() override {
    // A full queue refuses a posted message.
    if (const HWND window = window_) SendNotifyMessageW(window, kStopMessage, 0, 0);
  }

  std::unique_ptr<Registration> WatchInterfaceClass(const Guid& interface_class) override {
    DEV_BROADCAST_DEVICEINTERFACE_A filter = {
        .dbcc_size = sizeof filter,
        .dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE,
        .dbcc_classguid = std::bit_cast<GUID>(interface_class)};
    return Register(&filter);
  }

  std::unique_ptr<Registration> WatchHandle(uintptr_t handle) override {
    if (WatchedDrive::IsPseudoHandle(handle)) return std::make_unique<Registration>();
    DEV_BROADCAST_HANDLE filter = {.dbch_size = sizeof filter,
                                   .dbch_devicetype = DBT_DEVTYP_HANDLE,
                                   .dbch_handle = reinterpret_cast<HANDLE>(handle)};
    return Register(&filter);
  }

  void SetCaption(const std::u16string& caption) override {
    SetWindowTextW(window_, AsWide(caption));
  }

  void SetShutdownBlockReason(const std::u16string& reason) override {
    auto* create = FindInUser32<BOOL WINAPI(HWND, LPCWSTR)>("ShutdownBlockReasonCreate");
    if (create != nullptr) create(window_, AsWide(reason));
  }

 private:
  static HINSTANCE Instance() {
    return static_cast<HINSTANCE>(ModuleHandleOf(reinterpret_cast<const void*>(&Procedure)));
  }
  const wchar_t* ClassName() const { return AsWide(class_name_); }

  void Post(UINT message) {
    if (const HWND window = window_) PostMessageW(window, message, 0, 0);
  }

  std::unique_ptr<Registration> Register(void* filter) {
    auto* begin =
        FindInUser32<HDEVNOTIFY WINAPI(HANDLE, void*, DWORD)>("RegisterDeviceNotificationA");
    const HDEVNOTIFY notification =
        begin != nullptr ? begin(window_.load(), filter, DEVICE_NOTIFY_WINDOW_HANDLE) : nullptr;
    return notification != nullptr ? std::make_unique<DeviceNotification>(notification) : nullptr;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM first, LPARAM second) {
    auto* self = reinterpret_cast<HiddenWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const std::optional<LRESULT> answer =
        self != nullptr ? self->Handle(message, first, second) : std::nullopt;
    return answer ? *answer : DefWindowProcW(window, message, first, second);
  }

  std::optional<LRESULT> Handle(UINT message, WPARAM first, LPARAM second) {
    switch (message) {
      case kStartMessage: handler_.OnStart(*this); return 0;
      case kWakeMessage: (*on_wake_)(); return 0;
      case kStopMessage: DestroyWindow(window_); return TRUE;
      case WM_CLOSE: return 0;  // the window is its owner's to end
      case WM_DESTROY:
        window_ = nullptr;
        PostQuitMessage(0);
        return 0;
      case WM_QUERYENDSESSION: return handler_.OnQueryEndSession();
      case WM_POWERBROADCAST:
        return BroadcastAnswer(handler_.OnPowerBroadcast(static_cast<PowerEvent>(first), second));
      case WM_DEVICECHANGE: {
        const std::optional<DeviceBroadcast> broadcast = ReadBroadcast(first, second);
        return BroadcastAnswer(!broadcast || handler_.OnDeviceChange(*broadcast));
      }
      default: return std::nullopt;
    }
  }

  const std::u16string class_name_;
  WindowHandler& handler_;
  std::atomic<HWND> window_ = nullptr;
  const std::function<void()>* on_wake_ = nullptr;
};

}  // namespace

std::unique_ptr<NativeWindow> NativeWindow::Create(WindowPurpose purpose,
                                                   const std::u16string& class_name,
                                                   WindowHandler& handler) {
  auto window = std::make_unique<HiddenWindow>(class_name, handler);
  return window->Open(purpose) ? std::move(window) : nullptr;
}

std::unique_ptr<WatchedDrive> WatchSystemDrive(int number) {
  const HANDLE handle =
      CreateFileA(("\\\\.\\" + CdRomName(number)).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<WatchedDrive>(reinterpret_cast<uintptr_t>(handle),
                                        std::make_unique<OpenHandle>(handle));
}

}  // namespace vorx::platform
