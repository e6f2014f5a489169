#include "platform/serial_port.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace vorx::platform {
namespace {

constexpr DWORD kDtrEnabled = DTR_CONTROL_ENABLE;

class WindowsSerialPort final : public SerialPort {
 public:
  explicit WindowsSerialPort(HANDLE port) : port_(port) {}
  ~WindowsSerialPort() override { CloseHandle(port_); }

  bool Save() override {
    saved_.DCBlength = sizeof(saved_);
    return GetCommState(port_, &saved_);
  }
  bool Restore() override { return SetCommState(port_, &saved_); }

  bool Configure(const SerialLine& line) override {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;  // with the rest 0: reads return at once
    if (!SetCommTimeouts(port_, &timeouts)) return false;
    DCB block{};
    block.DCBlength = sizeof(block);
    if (!GetCommState(port_, &block)) return false;
    block.BaudRate = line.baud;
    block.ByteSize = line.byte_size;
    if (line.check_parity) block.fParity = *line.check_parity;
    block.fBinary = TRUE;
    block.fDtrControl = kDtrEnabled;
    if (line.stop_bits) block.StopBits = static_cast<BYTE>(*line.stop_bits);
    return SetCommState(port_, &block);
  }

  uint32_t Read(void* buffer, uint32_t count) override {
    DWORD done = 0;
    return ReadFile(port_, buffer, count, &done, nullptr) ? done : 0;
  }
  uint32_t Write(const void* buffer, uint32_t count) override {
    DWORD done = 0;
    return WriteFile(port_, buffer, count, &done, nullptr) ? done : 0;
  }
  // The port is not overlapped: a pause of one tick in place of a wait on its events.
  void WaitReadable(std::chrono::milliseconds timeout) override { Pause(timeout); }
  void WaitWritable(std::chrono::milliseconds timeout) override { Pause(timeout); }
  void Drain() override { FlushFileBuffers(port_); }

 private:
  static void Pause(std::chrono::milliseconds timeout) {
    constexpr std::chrono::milliseconds kTick{1};
    Sleep(static_cast<DWORD>(std::min(timeout, kTick).count()));
  }

  const HANDLE port_;
  DCB saved_{};
};

}  // namespace

std::unique_ptr<SerialPort> SerialPort::Open(int number) {
  // The device form reaches COM10 and above too.
  const std::wstring name = L"\\\\.\\COM" + std::to_wstring(number);
  const HANDLE port = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (port == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<WindowsSerialPort>(port);
}

}  // namespace vorx::platform
