#include "platform/system_drivers.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace vorx::platform {
namespace {

class OpenDriver final : public SystemDriver {
 public:
  explicit OpenDriver(HANDLE handle) : handle_(handle) {}
  ~OpenDriver() override { CloseHandle(handle_); }

  bool Control(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) override {
    DWORD returned = 0;
    return DeviceIoControl(handle_, code, const_cast<uint8_t*>(in.data()), in.size(), out.data(),
                           out.size(), &returned, nullptr) == TRUE;
  }

 private:
  const HANDLE handle_;
};

HANDLE LoadDynamicDriver(const wchar_t* name) {
  wchar_t current[MAX_PATH] = {};
  wchar_t system[MAX_PATH] = {};
  // A folder that is too long to be put back is not left.
  if (GetCurrentDirectoryW(MAX_PATH, current) >= MAX_PATH) return INVALID_HANDLE_VALUE;
  GetSystemDirectoryW(system, MAX_PATH);
  if (!SetCurrentDirectoryW((std::wstring(system) + L"\\IOSUBSYS").c_str()))
    return INVALID_HANDLE_VALUE;
  const HANDLE handle = CreateFileW(name, 0, 0, nullptr, 0,
                                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OVERLAPPED, nullptr);
  SetCurrentDirectoryW(current);
  return handle;
}

}  // namespace

std::unique_ptr<SystemDriver> OpenSystemDriver(const std::u16string& device_name, DriverKind kind) {
  const HANDLE handle = kind == DriverKind::Dynamic
                            ? LoadDynamicDriver(AsWide(device_name))
                            : CreateFileW(AsWide(device_name), 0, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
  return handle != INVALID_HANDLE_VALUE ? std::make_unique<OpenDriver>(handle) : nullptr;
}

}  // namespace vorx::platform
